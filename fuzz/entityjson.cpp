// The entities as the service's JSON fills them: tasks, companies, users and
// their settings and roles, projects, timers, comments and their files, and
// the collections that hold them. A comment's and a file's fields are read
// from the kept object when asked for, so those readers ask for them all.
//
// Input: one byte that picks the reader, then the JSON text of the reply
// part it reads.

#include "fuzzapp.h"
#include "fuzzinput.h"

#include "api/authitems.h"
#include "entities/comment.h"
#include "entities/commentfile.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "entities/usersettings.h"
#include "tracking/timer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>

namespace {

void readFile(const CommentFile &file)
{
    file.isAudio();
    file.duration();
    file.fileName();
    file.baseName();
    file.mediumUrl();
    file.mediumSize();
    file.fileUrl();
    file.fileSize();
    file.audioWaveForm();
    file.toVariant();
}

void readComment(Comment &comment)
{
    comment.idIssue();
    comment.text();
    comment.type();
    comment.depth();
    comment.authorName();
    comment.authorAvatarUrl();
    comment.isRead();
    comment.dtaCreate();
    comment.idUser();
    comment.isActive();
    comment.isEdited();
    comment.seenByCount();
    comment.hasSection(QStringLiteral("s1"));
    comment.toVariant();
    for (EntityBase *file : comment.commentFiles()->constList())
        readFile(*static_cast<CommentFile *>(file));
}

void readObject(int reader, const QJsonObject &object)
{
    switch (reader) {
    case 0: {
        Ticket ticket;
        ticket.fromJson(object);
        break;
    }
    case 1: {
        Company company;
        company.fromJson(object);
        Company::screensQualityFromJson(object.value(QStringLiteral("screens_quality")));
        break;
    }
    case 2: {
        User user;
        user.fromJson(object);
        break;
    }
    case 3: {
        UserSettings settings;
        settings.fromJson(object);
        break;
    }
    case 4: {
        Project project;
        project.fromJson(object);
        break;
    }
    case 5: {
        Timer timer;
        timer.fromJson(object);
        break;
    }
    case 6: {
        AuthItems items;
        items.fromJson(object);
        break;
    }
    case 7: {
        Comment comment;
        comment.fromJson(object);
        readComment(comment);
        break;
    }
    default: {
        CommentFile file;
        file.fromJson(object);
        readFile(file);
        break;
    }
    }
}

void readArray(int reader, const QJsonArray &array)
{
    const EntityCollection::Factory factories[] = {newTicket, newCompany, newProject};
    EntityCollection collection(reader == 7       ? newComment
                                    : reader == 8 ? newCommentFile
                                                  : factories[reader % 3]);
    collection.setFromJsonArray(array);
    collection.appendFromJsonArray(array);
    if (!array.isEmpty())
        collection.appendFromJsonObject(array.first().toObject());
    for (EntityBase *entity : collection.constList()) {
        if (reader == 7)
            readComment(*static_cast<Comment *>(entity));
        else if (reader == 8)
            readFile(*static_cast<CommentFile *>(entity));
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
    const int reader = input.pick(9);
    const QJsonDocument document = QJsonDocument::fromJson(input.rest());
    if (document.isArray())
        readArray(reader, document.array());
    else
        readObject(reader, document.object());
    FuzzApp::settle();
    return 0;
}
