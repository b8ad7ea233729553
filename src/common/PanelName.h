// The names of the game's dialogs and panels, as tools see them in the state dump.
#pragma once

enum class PanelName {
    NONE,  // not a panel tools name
    PAUSE,
    HELP,
    REVIVE,
    STORE,
    SHOP_BALL,
    SHOP_HERO,
    LOTTERY,
    LOTTERY_RULES,
    LOTTERY_VIDEO,
    LOTTERY_PRIZE,
    RANK,
    ABOUT,
    VIDEO,
    QUIT,
    SETTINGS,
    DAILY,
    STATS,
};

/// The dump's word for `name` ("pause", "shopBall", ...); "" for NONE.
inline const char* panelNameText(PanelName name) {
    switch (name) {
        case PanelName::PAUSE:
            return "pause";
        case PanelName::HELP:
            return "help";
        case PanelName::REVIVE:
            return "revive";
        case PanelName::STORE:
            return "store";
        case PanelName::SHOP_BALL:
            return "shopBall";
        case PanelName::SHOP_HERO:
            return "shopHero";
        case PanelName::LOTTERY:
            return "lottery";
        case PanelName::LOTTERY_RULES:
            return "lotteryRules";
        case PanelName::LOTTERY_VIDEO:
            return "lotteryVideo";
        case PanelName::LOTTERY_PRIZE:
            return "lotteryPrize";
        case PanelName::RANK:
            return "rank";
        case PanelName::ABOUT:
            return "about";
        case PanelName::VIDEO:
            return "video";
        case PanelName::QUIT:
            return "quit";
        case PanelName::SETTINGS:
            return "settings";
        case PanelName::DAILY:
            return "daily";
        case PanelName::STATS:
            return "stats";
        case PanelName::NONE:
            break;
    }
    return "";
}
