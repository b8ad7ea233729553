// The block kinds' table: parsing and checking its text.
#include "objects/BlockKinds.h"

#include "engine/base/Log.h"

#include "objects/BlockKindsText.h"

#include <nlohmann/json.hpp>

#include <cstdlib>
#include <stdexcept>

namespace {

// Turns the JSON text of the block table into checked rows and answers lookups by id. readKind()
// checks what one row can show by itself, while parse() checks what spans rows: the order of ids,
// the single box brick, and at least one triangle and one row item. Failed checks and the JSON
// library's own errors travel as exceptions to parse(), which drops the half-built table and
// returns null. get() keeps one parsed table for the whole process.
constexpr int FORMAT = 1;
constexpr size_t DAMAGE_STEPS = 4;

// A malformed row names its fault here; parse() turns it into one log line.
[[noreturn]] void fault(const std::string& what) { throw std::runtime_error(what); }

// The match is exact and case-sensitive, so "Box" is refused where "box" is known. The field name
// serves only the message, and fault() does not return, so no fallback value is needed.
template <typename T>
T pick(const std::string& value, const char* field,
       std::initializer_list<std::pair<const char*, T>> choices) {
    for (const auto& choice : choices) {
        if (value == choice.first) return choice.second;
    }
    fault(std::string(field) + " '" + value + "' is not known");
}

// The size is checked first; an entry that is not a number then makes get<float>() throw, which
// parse() catches like any other fault.
eng::Vec2 point(const nlohmann::json& p) {
    if (!p.is_array() || p.size() != 2) fault("a point is not two numbers");
    return eng::Vec2(p.at(0).get<float>(), p.at(1).get<float>());
}

// at() throws on a missing key, so the fields read before the role check are required of every
// row, even "collect" for a brick. Fields that belong to one role or shape are read only there and
// otherwise keep their defaults.
BlockKind readKind(const nlohmann::json& row) {
    BlockKind kind;
    kind.id = row.at("id").get<int>();
    kind.name = row.at("name").get<std::string>();
    kind.role = pick<BlockRole>(row.at("role").get<std::string>(), "role",
                                {{"brick", BlockRole::BRICK}, {"item", BlockRole::ITEM}});
    kind.shape = pick<BlockShape>(row.at("shape").get<std::string>(), "shape",
                                  {{"box", BlockShape::BOX},
                                   {"triangle", BlockShape::TRIANGLE},
                                   {"circle", BlockShape::CIRCLE}});
    kind.effect = pick<BlockEffect>(row.at("effect").get<std::string>(), "effect",
                                    {{"none", BlockEffect::NONE},
                                     {"extra ball", BlockEffect::EXTRA_BALL},
                                     {"row beam", BlockEffect::ROW_BEAM},
                                     {"column beam", BlockEffect::COLUMN_BEAM},
                                     {"redirect", BlockEffect::REDIRECT},
                                     {"coin", BlockEffect::COIN}});
    const nlohmann::json& movements = row.at("movements");
    kind.idleMovement = movements.at("idle").get<std::string>();
    kind.deathMovement = movements.at("death").get<std::string>();
    kind.collectMovement = movements.at("collect").get<std::string>();
    kind.botValue = row.at("botValue").get<float>();
    kind.drawnInRow = row.at("drawnInRow").get<bool>();
    if (kind.isBrick()) {
        if (kind.shape == BlockShape::CIRCLE) fault("a brick is a box or a triangle");
        if (kind.effect != BlockEffect::NONE) fault("a brick has no effect");
        if (kind.drawnInRow) fault("only items are drawn for a row's free cells");
        kind.numberOffset = point(row.at("numberOffset"));
        kind.damageMovements = movements.at("damage").get<std::vector<std::string>>();
        if (kind.damageMovements.size() != DAMAGE_STEPS) fault("a brick has four damage steps");
        if (kind.shape == BlockShape::TRIANGLE) {
            for (const nlohmann::json& p : row.at("corners")) kind.corners.push_back(point(p));
            if (kind.corners.size() != 3) fault("a triangle has three corners");
        }
    } else {
        if (kind.shape != BlockShape::CIRCLE) fault("an item's body is a circle");
        if (kind.effect == BlockEffect::NONE) fault("an item has an effect");
        kind.radius = row.at("radius").get<float>();
        // Negated so that a NaN would be refused as well, which a plain "<= 0" test would let
        // through.
        if (!(kind.radius > 0.0f)) fault("an item's radius is above 0");
    }
    return kind;
}

}  // namespace

const BlockKinds& BlockKinds::get() {
    // A local static is initialised once, even if several threads arrive together. A null result
    // would be kept too, hence the stop below instead of another try.
    static const std::unique_ptr<BlockKinds> table = parse(BLOCK_KINDS_TEXT);
    if (!table) {
        eng::log("block kinds: the table built into the game is broken; see the line above");
        std::abort();
    }
    return *table;
}

std::unique_ptr<BlockKinds> BlockKinds::parse(const std::string& text) {
    auto table = std::make_unique<BlockKinds>();
    std::string where = "the table";
    try {
        nlohmann::json doc = nlohmann::json::parse(text);
        if (doc.at("format").get<int>() != FORMAT) fault("format is not 1");
        // A row is stored only at the end of its pass, so the table's size is the index of the row
        // being read: a fault in the third row is logged as "kind 2".
        for (const nlohmann::json& row : doc.at("kinds")) {
            where = "kind " + std::to_string(table->kinds_.size());
            BlockKind kind = readKind(row);
            // Ids are the row's place: the dump and the tests name kinds by id.
            if (kind.id != static_cast<int>(table->kinds_.size())) fault("id is not its row");
            if (kind.isBrick() && kind.shape == BlockShape::BOX) {
                // square() can name only one kind, so a second box is refused; -1 means that none
                // has been found yet.
                if (table->square_ >= 0) fault("a second box brick");
                table->square_ = kind.id;
            }
            if (kind.shape == BlockShape::TRIANGLE) table->triangles_.push_back(kind.id);
            if (kind.drawnInRow) table->rowItems_.push_back(kind.id);
            // Moving empties the row's strings and lists, so this stays the last use of kind in
            // the pass.
            table->kinds_.push_back(std::move(kind));
        }
        where = "the table";
        // These checks need all rows. An empty "kinds" array passes the loop untouched and is
        // refused here.
        if (table->square_ < 0) fault("no box brick");
        if (table->triangles_.empty()) fault("no triangle brick");
        if (table->rowItems_.empty()) fault("no item drawn in rows");
    } catch (const std::exception& e) {
        eng::log("block kinds: %s: %s", where.c_str(), e.what());
        return nullptr;
    }
    return table;
}

// Ids equal row positions, as parse() enforces, so the lookup is a plain index. Negative ids are
// turned away before the cast to size_t, which would make them huge. The pointer is good as long
// as the table lives.
const BlockKind* BlockKinds::find(int id) const {
    if (id < 0 || id >= static_cast<int>(kinds_.size())) return nullptr;
    return &kinds_[static_cast<size_t>(id)];
}

// False means a brick or an unknown id; use find() to tell them apart.
bool BlockKinds::isItem(int id) const {
    const BlockKind* kind = find(id);
    return kind && !kind->isBrick();
}
