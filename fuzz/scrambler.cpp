// Blobs of the local stores: the scrambler's decoding, and the cached forms
// that the entities read back from a decoded value.
//
// Input: one byte that picks the store, then the plain serialised form. The
// target scrambles it with that store's seed before decoding, so mutations
// work on the QDataStream structure rather than on key-stream noise.

#include "fuzzapp.h"
#include "fuzzinput.h"

#include "core/scrambler.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "tracking/screenshot.h"
#include "tracking/timer.h"

#include <QVariant>

#include <cstddef>
#include <cstdint>

namespace {

constexpr quint32 kSeeds[]
    = {StoreSeed::RuntimeDb, StoreSeed::CacheDb, StoreSeed::ActionQueue, StoreSeed::TokenStore};

// What the stores hand their readers: every entity kind and collection, and
// the timer and screenshot of a queued action.
void readBack(const QVariant &value)
{
    Ticket ticket;
    ticket.fromVariant(value);
    Company company;
    company.fromVariant(value);
    User user;
    user.fromVariant(value);
    Project project;
    project.fromVariant(value);
    Comment comment;
    comment.fromVariant(value);
    CommentFile file;
    file.fromVariant(value);
    // The action queue's timer and screenshot rows.
    Timer timer;
    timer.fromVariant(value);
    Screenshot screenshot;
    screenshot.fromVariant(value);
    const EntityCollection::Factory factories[]
        = {newTicket, newCompany, newProject, newTimer, newComment, newCommentFile};
    for (const EntityCollection::Factory &factory : factories) {
        EntityCollection collection(factory);
        collection.fromVariant(value);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    FuzzApp::startApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzInput input(data, size);
    const quint32 seed = kSeeds[input.pick(4)];
    const QVariant stored(scrambleBytes(input.rest(), seed));
    const QVariant value = decodeCacheVariant(stored, seed);
    if (value.isValid())
        readBack(value);
    FuzzApp::settle();
    return 0;
}
