"""The block kinds' table, shared with the game: src/objects/BlockKinds.json. No files.

The game builds the same file in, so a kind is described once for its body, movements, look,
colour-blind mark, the bot's value and its effect. Ids are the row's place: bricks, then items.
"""

import json
import os

TABLE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "objects",
                     "BlockKinds.json")

with open(TABLE, encoding="utf-8") as _f:
    KINDS = json.load(_f)["kinds"]

BRICKS = [k for k in KINDS if k["role"] == "brick"]
ITEMS = [k for k in KINDS if k["role"] == "item"]
BRICK_IDS = [k["id"] for k in BRICKS]
ITEM_IDS = [k["id"] for k in ITEMS]
# The collect movements, once each in table order (every kind shares one today).
COLLECT_MOVEMENTS = list(dict.fromkeys(k["movements"]["collect"] for k in KINDS))


def kind(kind_id):
    return KINDS[kind_id]


def is_brick(kind_id):
    return KINDS[kind_id]["role"] == "brick"


def is_square(kind_id):
    return KINDS[kind_id]["shape"] == "box"
