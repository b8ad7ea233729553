// A spatial hash for the physics library that clears only the cells it filled.
#include "engine/physics/SpatialHash.h"

// The library's private header (its hash set and index set-up) has no C++ linkage of its own.
extern "C" {
#include <chipmunk/chipmunk_private.h>
}

#include <cstdlib>
#include <deque>
#include <memory>
#include <new>
#include <vector>

namespace eng {
namespace {

// The table sizes the library picks from (the first at least as large as asked for): the same
// size gives the same cells sharing a chain, which decides the order pairs are found in.
constexpr int TABLE_SIZES[] = {5,    13,   23,   47,    97,    193,   389,  769,
                               1543, 3079, 6151, 12289, 24593, 49157, 98317};

/// 0 when asked for more cells than the sizes above reach.
int tableSizeFor(int count) {
    for (int size : TABLE_SIZES) {
        if (size >= count) return size;
    }
    return 0;
}

/// One object in the hash. A removed object's handle lives on (with no object) until every cell
/// that lists it has been emptied or tidied.
struct Handle {
    void* obj = nullptr;
    int retain = 0;
    cpTimestamp stamp = 0;
};

/// One entry of a cell's chain; new entries go in front.
struct Bin {
    Handle* handle = nullptr;
    Bin* next = nullptr;
};

struct Hash {
    cpSpatialIndex index;  // first, so the library can treat a Hash as its index
    int numcells = 0;
    cpFloat celldim = 0;
    std::vector<Bin*> table;
    // Cells given an entry since the table was last emptied, each once.
    std::vector<int> filled;
    std::vector<char> listed;
    cpHashSet* handleSet = nullptr;
    std::deque<Handle> handleStore;
    std::vector<Handle*> freeHandles;
    // The handles in the order the set lists them, which decides the order pairs are found in.
    // The set's table only ever grows, to the most objects it once held, and walking it costs
    // its size: a round's busiest shot would make every later step walk that many bins three
    // times over. The list is made again from the set only after it changed.
    std::vector<Handle*> ordered;
    bool orderedStale = true;
    // While the list is walked, handles let go are set aside rather than reused, so one
    // removed during the walk stays empty and is passed over, as the set's own walk would.
    int walking = 0;
    std::vector<Handle*> letGoWhileWalking;
    // Entries are handed out from chunks in order, and once the table is empty the handing out
    // starts again from the first: a table rebuilt every step then walks its chains through
    // memory laid out in the order it was filled, not in the scattered order of a free list.
    static constexpr size_t BINS_PER_CHUNK = 1024;
    std::vector<std::unique_ptr<Bin[]>> binChunks;
    size_t binsHandedOut = 0;  // from the chunks since the last start again
    size_t binsInUse = 0;
    Bin* freeBins = nullptr;
    cpTimestamp stamp = 1;
    SpatialHashGroupFunc groupOf = nullptr;
    // The last rebuild found no pair to hand over and left the cells empty: nothing but a query
    // or a new object needs them, and in a round's flight nothing asks between two steps. The
    // next operation that reads or adds to the cells fills them first (settle). Until then an
    // object removed simply never goes in, where it would have left an orphan entry: queries
    // pass over orphans, so what they find, and in what order, is the same.
    bool cellsOwed = false;
    // The objects of a rebuild that shared one group so far, not yet in the cells.
    std::vector<Handle*> notYetIn;

    Handle* newHandle(void* obj) {
        Handle* hand;
        if (freeHandles.empty()) {
            handleStore.emplace_back();
            hand = &handleStore.back();
        } else {
            hand = freeHandles.back();
            freeHandles.pop_back();
        }
        *hand = Handle{obj, 0, 0};
        return hand;
    }

    void retain(Handle* hand) { ++hand->retain; }
    void release(Handle* hand) {
        if (--hand->retain == 0) (walking > 0 ? letGoWhileWalking : freeHandles).push_back(hand);
    }

    /// Calls `visit` for each object's handle in the set's order. The set must not gain
    /// objects meanwhile (the library never adds during a step); objects removed meanwhile are
    /// passed over once they are gone.
    template <typename Visit>
    void forEachHandle(Visit visit) {
        if (walking > 0) {
            // A walk inside a walk: the list may be out of date and must not be remade under
            // the outer walk, so this one lists the set afresh.
            std::vector<Handle*> now;
            cpHashSetEach(
                handleSet,
                [](void* elt, void* out) {
                    static_cast<std::vector<Handle*>*>(out)->push_back(static_cast<Handle*>(elt));
                },
                &now);
            walk(now, visit);
            return;
        }
        if (orderedStale) {
            ordered.clear();
            cpHashSetEach(
                handleSet,
                [](void* elt, void* out) {
                    static_cast<std::vector<Handle*>*>(out)->push_back(static_cast<Handle*>(elt));
                },
                &ordered);
            orderedStale = false;
        }
        walk(ordered, visit);
    }

    template <typename Visit>
    void walk(const std::vector<Handle*>& handles, Visit& visit) {
        ++walking;
        for (size_t i = 0; i < handles.size(); ++i) {
            if (handles[i]->obj) visit(handles[i]);
        }
        if (--walking == 0) {
            freeHandles.insert(freeHandles.end(), letGoWhileWalking.begin(),
                               letGoWhileWalking.end());
            letGoWhileWalking.clear();
        }
    }

    Bin* newBin() {
        ++binsInUse;
        if (freeBins) {
            Bin* bin = freeBins;
            freeBins = bin->next;
            return bin;
        }
        if (binsHandedOut == binChunks.size() * BINS_PER_CHUNK) {
            binChunks.push_back(std::make_unique<Bin[]>(BINS_PER_CHUNK));
        }
        Bin* bin = &binChunks[binsHandedOut / BINS_PER_CHUNK][binsHandedOut % BINS_PER_CHUNK];
        ++binsHandedOut;
        return bin;
    }
    void recycle(Bin* bin) {
        --binsInUse;
        bin->next = freeBins;
        freeBins = bin;
    }

    void noteFilled(int idx) {
        if (listed[static_cast<size_t>(idx)]) return;
        listed[static_cast<size_t>(idx)] = 1;
        filled.push_back(idx);
    }

    /// Puts `hand` at the front of cell `idx`, ahead of `rest` (what the cell held).
    void pushFront(int idx, Handle* hand, Bin* rest) {
        Bin* entry = newBin();
        entry->handle = hand;
        entry->next = rest;
        table[static_cast<size_t>(idx)] = entry;
        noteFilled(idx);
    }

    /// Takes `obj` out of the set; its entries in the cells stay, orphaned, until tidied.
    bool forget(void* obj, cpHashValue hashid) {
        auto* hand =
            static_cast<Handle*>(const_cast<void*>(cpHashSetRemove(handleSet, hashid, obj)));
        if (!hand) return false;
        hand->obj = nullptr;
        orderedStale = true;
        release(hand);
        return true;
    }

    void clearCell(int idx) {
        Bin* bin = table[static_cast<size_t>(idx)];
        while (bin) {
            Bin* next = bin->next;
            release(bin->handle);
            recycle(bin);
            bin = next;
        }
        table[static_cast<size_t>(idx)] = nullptr;
    }

    /// Puts `hand` into the cells of its box, into a table emptied since and filled one object
    /// after another: a cell that already has it has it in front.
    void putBack(Handle* hand);

    /// Fills the cells the last rebuild left empty (see reindexQuery), as it would have filled
    /// them: every object in the set's order, each in front of those before it.
    void settle() {
        if (!cellsOwed) return;
        cellsOwed = false;
        forEachHandle([this](Handle* hand) { putBack(hand); });
    }

    void clearTable() {
        cellsOwed = false;
        for (int idx : filled) {
            clearCell(idx);
            listed[static_cast<size_t>(idx)] = 0;
        }
        filled.clear();
        if (binsInUse == 0) {
            freeBins = nullptr;
            binsHandedOut = 0;
        }
    }
};

Hash* asHash(cpSpatialIndex* index) { return reinterpret_cast<Hash*>(index); }

int floorInt(cpFloat f) {
    int i = static_cast<int>(f);
    return (f < 0.0 && f != i) ? i - 1 : i;
}

int cellOf(cpHashValue x, cpHashValue y, cpHashValue n) {
    return static_cast<int>((x * 1640531513ul ^ y * 2654435789ul) % n);
}

struct CellRange {
    int l, r, b, t;
};

CellRange cellsOf(const Hash* hash, cpBB bb) {
    const cpFloat dim = hash->celldim;
    return {floorInt(bb.l / dim), floorInt(bb.r / dim), floorInt(bb.b / dim), floorInt(bb.t / dim)};
}

int cellIndex(const Hash* hash, int i, int j) {
    return cellOf(static_cast<cpHashValue>(i), static_cast<cpHashValue>(j),
                  static_cast<cpHashValue>(hash->numcells));
}

bool chainHolds(const Bin* bin, const Handle* hand) {
    for (; bin; bin = bin->next) {
        if (bin->handle == hand) return true;
    }
    return false;
}

void Hash::putBack(Handle* hand) {
    const CellRange cells = cellsOf(this, index.bbfunc(hand->obj));
    for (int i = cells.l; i <= cells.r; ++i) {
        for (int j = cells.b; j <= cells.t; ++j) {
            const int idx = cellIndex(this, i, j);
            Bin* bin = table[static_cast<size_t>(idx)];
            if (bin && bin->handle == hand) continue;
            retain(hand);
            pushFront(idx, hand, bin);
        }
    }
}

void putInCells(Hash* hash, Handle* hand, cpBB bb) {
    const CellRange cells = cellsOf(hash, bb);
    for (int i = cells.l; i <= cells.r; ++i) {
        for (int j = cells.b; j <= cells.t; ++j) {
            const int idx = cellIndex(hash, i, j);
            Bin* bin = hash->table[static_cast<size_t>(idx)];
            if (chainHolds(bin, hand)) continue;
            hash->retain(hand);
            hash->pushFront(idx, hand, bin);
        }
    }
}

/// Unlinks the entries of removed objects from a chain.
void dropOrphans(Hash* hash, Bin** binPtr) {
    Bin* bin = *binPtr;
    while (bin) {
        Handle* hand = bin->handle;
        Bin* next = bin->next;
        if (!hand->obj) {
            *binPtr = bin->next;
            hash->recycle(bin);
            hash->release(hand);
        } else {
            binPtr = &bin->next;
        }
        bin = next;
    }
}

void queryChain(Hash* hash, Bin** binPtr, void* obj, cpSpatialIndexQueryFunc func, void* data) {
restart:
    for (Bin* bin = *binPtr; bin; bin = bin->next) {
        Handle* hand = bin->handle;
        void* other = hand->obj;
        if (hand->stamp == hash->stamp || obj == other) continue;
        if (other) {
            func(obj, other, 0, data);
            hand->stamp = hash->stamp;
        } else {
            dropOrphans(hash, binPtr);
            goto restart;
        }
    }
}

cpFloat segmentQueryChain(Hash* hash, Bin** binPtr, void* obj, cpSpatialIndexSegmentQueryFunc func,
                          void* data) {
    cpFloat t = 1.0;
restart:
    for (Bin* bin = *binPtr; bin; bin = bin->next) {
        Handle* hand = bin->handle;
        void* other = hand->obj;
        if (hand->stamp == hash->stamp) continue;
        if (other) {
            t = cpfmin(t, func(obj, other, data));
            hand->stamp = hash->stamp;
        } else {
            dropOrphans(hash, binPtr);
            goto restart;
        }
    }
    return t;
}

// --- the index's operations, as the library calls them --------------------------------------

void destroy(cpSpatialIndex* index) {
    Hash* hash = asHash(index);
    cpHashSetFree(hash->handleSet);
    hash->~Hash();  // the library frees the memory itself
}

int count(cpSpatialIndex* index) { return cpHashSetCount(asHash(index)->handleSet); }

void each(cpSpatialIndex* index, cpSpatialIndexIteratorFunc func, void* data) {
    asHash(index)->forEachHandle([func, data](Handle* hand) { func(hand->obj, data); });
}

cpBool contains(cpSpatialIndex* index, void* obj, cpHashValue hashid) {
    return cpHashSetFind(asHash(index)->handleSet, hashid, obj) != nullptr;
}

void insert(cpSpatialIndex* index, void* obj, cpHashValue hashid) {
    Hash* hash = asHash(index);
    hash->settle();
    auto* hand = static_cast<Handle*>(const_cast<void*>(cpHashSetInsert(
        hash->handleSet, hashid, obj,
        [](const void* ptr, void* h) -> void* {
            Hash* owner = static_cast<Hash*>(h);
            Handle* made = owner->newHandle(const_cast<void*>(ptr));
            owner->retain(made);
            owner->orderedStale = true;
            return made;
        },
        hash)));
    putInCells(hash, hand, hash->index.bbfunc(obj));
}

void remove(cpSpatialIndex* index, void* obj, cpHashValue hashid) {
    asHash(index)->forget(obj, hashid);
}

void reindex(cpSpatialIndex* index) {
    Hash* hash = asHash(index);
    hash->clearTable();
    hash->forEachHandle(
        [hash](Handle* hand) { putInCells(hash, hand, hash->index.bbfunc(hand->obj)); });
}

void reindexObject(cpSpatialIndex* index, void* obj, cpHashValue hashid) {
    if (asHash(index)->forget(obj, hashid)) insert(index, obj, hashid);
}

void reindexQuery(cpSpatialIndex* index, cpSpatialIndexQueryFunc func, void* data) {
    Hash* hash = asHash(index);
    hash->clearTable();
    // Each object is put back cell by cell and meets what the cell already holds: every pair is
    // found once, by whichever of the two comes later.
    //
    // A round's balls all share one group while nobody listens to their meetings, and walking
    // the chains would find every ball-ball pair only for the filter to drop it: with a
    // thousand balls that was thousands of calls a step for a handful of real contacts. So
    // while the objects share one group they meet nothing and are only noted; the first object
    // of another group puts those noted before it into the cells, then walks the chains as
    // before and meets everything in them, so exactly the pairs that could pass the filter are
    // handed over, in the same order. When every object shares the group, the cells are left
    // to be filled by whatever needs them next (settle).
    cpGroup sharedGroup = CP_NO_GROUP;
    bool onlySharedGroupSoFar = true;
    hash->notYetIn.clear();
    hash->forEachHandle([&](Handle* hand) {
        void* obj = hand->obj;
        if (onlySharedGroupSoFar) {
            const cpGroup group = hash->groupOf ? hash->groupOf(obj) : CP_NO_GROUP;
            if (sharedGroup == CP_NO_GROUP) sharedGroup = group;
            onlySharedGroupSoFar = group != CP_NO_GROUP && group == sharedGroup;
            if (onlySharedGroupSoFar) {
                hash->notYetIn.push_back(hand);
                return;
            }
            for (Handle* before : hash->notYetIn) {
                if (before->obj) hash->putBack(before);
            }
            hash->notYetIn.clear();
        }
        const CellRange cells = cellsOf(hash, hash->index.bbfunc(obj));
        for (int i = cells.l; i <= cells.r; ++i) {
            for (int j = cells.b; j <= cells.t; ++j) {
                const int idx = cellIndex(hash, i, j);
                Bin* bin = hash->table[static_cast<size_t>(idx)];
                // The table was emptied above and objects go in one after another, so a cell
                // this object already reached (two of its cells sharing a slot) has it at the
                // front of the chain: no need to walk the rest.
                if (bin && bin->handle == hand) continue;
                // Held first: the callback may remove the object.
                hash->retain(hand);
                queryChain(hash, &bin, obj, func, data);
                hash->pushFront(idx, hand, bin);
            }
        }
        ++hash->stamp;
    });
    if (onlySharedGroupSoFar) hash->cellsOwed = true;
    hash->notYetIn.clear();
    cpSpatialIndexCollideStatic(index, hash->index.staticIndex, func, data);
}

void query(cpSpatialIndex* index, void* obj, cpBB bb, cpSpatialIndexQueryFunc func, void* data) {
    Hash* hash = asHash(index);
    hash->settle();
    const CellRange cells = cellsOf(hash, bb);
    for (int i = cells.l; i <= cells.r; ++i) {
        for (int j = cells.b; j <= cells.t; ++j) {
            queryChain(hash, &hash->table[static_cast<size_t>(cellIndex(hash, i, j))], obj, func,
                       data);
        }
    }
    ++hash->stamp;
}

void segmentQuery(cpSpatialIndex* index, void* obj, cpVect a, cpVect b, cpFloat tExit,
                  cpSpatialIndexSegmentQueryFunc func, void* data) {
    Hash* hash = asHash(index);
    hash->settle();
    // Walks the cells the segment crosses, in the order it crosses them.
    a = cpvmult(a, 1.0 / hash->celldim);
    b = cpvmult(b, 1.0 / hash->celldim);
    int cellX = floorInt(a.x);
    int cellY = floorInt(a.y);
    cpFloat t = 0;
    int xInc, yInc;
    cpFloat tempV, tempH;
    if (b.x > a.x) {
        xInc = 1;
        tempH = cpffloor(a.x + 1.0) - a.x;
    } else {
        xInc = -1;
        tempH = a.x - cpffloor(a.x);
    }
    if (b.y > a.y) {
        yInc = 1;
        tempV = cpffloor(a.y + 1.0) - a.y;
    } else {
        yInc = -1;
        tempV = a.y - cpffloor(a.y);
    }
    const cpFloat dx = cpfabs(b.x - a.x);
    const cpFloat dy = cpfabs(b.y - a.y);
    const cpFloat dtDx = dx != 0.0 ? 1.0 / dx : INFINITY;
    const cpFloat dtDy = dy != 0.0 ? 1.0 / dy : INFINITY;
    cpFloat nextH = tempH != 0.0 ? tempH * dtDx : dtDx;
    cpFloat nextV = tempV != 0.0 ? tempV * dtDy : dtDy;
    while (t < tExit) {
        const int idx = cellIndex(hash, cellX, cellY);
        tExit = cpfmin(tExit, segmentQueryChain(hash, &hash->table[static_cast<size_t>(idx)], obj,
                                                func, data));
        if (nextV < nextH) {
            cellY += yInc;
            t = nextV;
            nextV += dtDy;
        } else {
            cellX += xInc;
            t = nextH;
            nextH += dtDx;
        }
    }
    ++hash->stamp;
}

cpSpatialIndexClass KLASS = {destroy, count,         each,         contains, insert,      remove,
                             reindex, reindexObject, reindexQuery, query,    segmentQuery};

}  // namespace

cpSpatialIndex* newSpatialHash(cpFloat cellSize, int count, cpSpatialIndexBBFunc bbfunc,
                               cpSpatialIndex* staticIndex, SpatialHashGroupFunc groupOf) {
    // The library frees an index with its own allocator's free.
    const int numcells = tableSizeFor(count);
    if (numcells == 0) return nullptr;
    void* memory = std::calloc(1, sizeof(Hash));
    if (!memory) return nullptr;
    Hash* hash = new (memory) Hash();
    cpSpatialIndexInit(&hash->index, &KLASS, bbfunc, staticIndex);
    hash->numcells = numcells;
    hash->celldim = cellSize;
    hash->groupOf = groupOf;
    hash->table.assign(static_cast<size_t>(hash->numcells), nullptr);
    hash->listed.assign(static_cast<size_t>(hash->numcells), 0);
    hash->handleSet = cpHashSetNew(0, [](const void* ptr, const void* elt) -> cpBool {
        return ptr == static_cast<const Handle*>(elt)->obj;
    });
    return &hash->index;
}

}  // namespace eng
