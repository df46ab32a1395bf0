#pragma once

#include <QByteArray>
#include <QVariant>

// The local stores (runtime.db, the per-user cache, the action queue, the
// access-token store) keep their values scrambled: serialised with
// QDataStream at its Qt 5.15 defaults, then XORed with a key stream that
// depends only on the store's fixed seed.
//
// The seeds are build settings (TAVO_SEED_* in the top CMakeLists.txt).
namespace StoreSeed {
constexpr quint32 RuntimeDb = TAVO_SEED_RUNTIME_DB;
constexpr quint32 CacheDb = TAVO_SEED_CACHE_DB;
constexpr quint32 ActionQueue = TAVO_SEED_ACTION_QUEUE;
constexpr quint32 TokenStore = TAVO_SEED_TOKEN_STORE;
} // namespace StoreSeed

// XORs byte i with the most significant byte of the (i+1)-th output of a
// QRandomGenerator seeded with seed. Applying it twice restores the input.
QByteArray scrambleBytes(const QByteArray &bytes, quint32 seed);

// A QVariant holding the scrambled serialised form of value.
QVariant encodeCacheVariant(const QVariant &value, quint32 seed);

// The value that stored (scrambled bytes) holds; an invalid QVariant when the
// bytes do not hold a complete serialised variant (damaged, empty, another
// seed, a type the stores do not keep). Read within the bytes there are, see
// StoredVariantReader.
QVariant decodeCacheVariant(const QVariant &stored, quint32 seed);
