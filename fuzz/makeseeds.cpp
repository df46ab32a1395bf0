// Writes the seed corpus of every fuzz target: small valid inputs made with
// the program's own writers where it has them. Run from the build folder:
//   fuzz/fuzz_makeseeds <source>/fuzz/corpus
// The selector bytes follow the tables of the targets (servicereply.cpp,
// entityjson.cpp, scrambler.cpp, videoconvert.cpp).

#include "fuzzapp.h"

#include "api/authitems.h"
#include "core/scrambler.h"
#include "entities/comment.h"
#include "entities/company.h"
#include "entities/entitycollection.h"
#include "entities/project.h"
#include "entities/ticket.h"
#include "entities/user.h"
#include "inputeventrecord.h"
#include "platform/exif/exifheader.h"
#include "tracking/timer.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeySequence>
#include <QPixmap>

#include <spa/buffer/buffer.h>
#include <spa/param/video/format-utils.h>

#include <cstdio>

namespace {

using namespace InputEventRecord;

QString g_root;

void write(const char *target, const char *name, const QByteArray &bytes)
{
    const QString folder = g_root + QLatin1Char('/') + QLatin1String(target);
    QDir().mkpath(folder);
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
        exit(1);
    }
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray json(const QJsonArray &array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QByteArray selectors(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

QJsonObject task(bool webThumb = false)
{
    const QString thumb = webThumb ? QStringLiteral("https://files.tavo.test/7/t.jpg")
                                   : QStringLiteral("ftp://files.tavo.test/7/t.jpg");
    return QJsonObject {
        {"id", 7},
        {"id_company", 11},
        {"id_project", 201},
        {"number", 8},
        {"name", "contact form"},
        {"tag1", "web"},
        {"id_user", 101},
        {"author_name", "Ann"},
        {"id_assigned_user", 102},
        {"assignee_name", "Bo"},
        {"id_category", 501},
        {"category_name", "Frontend"},
        {"priority_weight", 25},
        {"priority_name", 2},
        {"is_bug", false},
        {"is_block_due_on", true},
        {"dta_create", "2024-03-09 10:07:09"},
        {"dta_last_event", "2024-03-10 11:00:00"},
        {"dta_due_on", "2024-04-01"},
        {"status", "open"},
        {"is_open", true},
        {"is_recently_resolved", false},
        {"is_starred", true},
        {"is_read", false},
        {"unread_events", 3},
        {"spent_time", 3600},
        {"spent_time_bugs", 60},
        {"estimated_time", 7200},
        {"percent_done", 42.5},
        {"description", "<p>text</p>"},
        {"device", "linux"},
        {"thumb", QJsonObject {{"url", thumb}, {"sizes", QJsonObject {{"w", 64}, {"h", 48}}}}},
        {"watchersExclude", QJsonArray {QJsonObject {{"id_user", 102}}}},
    };
}

QJsonObject company()
{
    return {{"id", 11},
            {"id_user", 101},
            {"uid", "c11"},
            {"name", "Acme"},
            {"timezone", "Europe/Rome"},
            {"timezone_offset", 60},
            {"screens_interval", 600},
            {"screens_quality", "hd"},
            {"is_my", true}};
}

QJsonObject user()
{
    return {{"id", 101},
            {"id_company", 11},
            {"id_issue_working", 7},
            {"timezone_offset", 60},
            {"is_online", 1},
            {"is_timer_online", 0},
            {"role", "owner"},
            {"name", "Ann"},
            {"avatar_url", ""},
            {"email", "ann@tavo.test"},
            {"dta_activity", "2024-03-09 10:07:09"}};
}

QJsonObject project()
{
    return {{"id", 201},
            {"name", "Website"},
            {"uid", "p201"},
            {"logo_url", ""},
            {"position", 1},
            {"is_active", true},
            {"is_owner_watcher", false},
            {"id_channel", 9}};
}

QJsonObject timer()
{
    return {{"id", 5},
            {"id_issue", 7},
            {"id_user", 101},
            {"id_project", 201},
            {"dta_start", "2024-03-09 10:00:00"},
            {"dta_end", "2024-03-09 10:01:00"},
            {"spent_sec", 60},
            {"is_bug", false},
            {"note", "n"},
            {"note_hash", "h"}};
}

QByteArray plain(const QVariant &value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

void scramblerSeeds()
{
    // Selector: 0 runtime.db, 1 cache, 2 action queue, 3 token store.
    Ticket ticket;
    ticket.fromJson(task());
    EntityCollection tickets(newTicket);
    tickets.setFromJsonArray(QJsonArray {task()});
    Company acme;
    acme.fromJson(company());
    User ann;
    ann.fromJson(user());
    QImage logo(4, 3, QImage::Format_ARGB32);
    logo.fill(qRgba(10, 20, 30, 200));
    const QVariantMap action {{"id_timer", 5},
                              {"time", QDateTime(QDate(2024, 3, 9), QTime(10, 0), Qt::UTC)},
                              {"keys", 12},
                              {"clicks", QVariantList {1, 2}}};
    write("scrambler", "runtime-int", selectors({0}) + plain(42));
    write("scrambler", "runtime-text", selectors({0}) + plain(QStringLiteral("straße")));
    write("scrambler", "runtime-bytes", selectors({0}) + plain(QByteArray("\0\x01\xff", 3)));
    write("scrambler", "runtime-keys",
          selectors({0}) + plain(QKeySequence(QStringLiteral("Ctrl+Shift+S"))));
    write("scrambler", "cache-ticket", selectors({1}) + plain(ticket.toVariant()));
    write("scrambler", "cache-tickets", selectors({1}) + plain(tickets.toVariant()));
    write("scrambler", "cache-company", selectors({1}) + plain(acme.toVariant()));
    write("scrambler", "cache-user", selectors({1}) + plain(ann.toVariant()));
    write("scrambler", "cache-logo", selectors({1}) + plain(QPixmap::fromImage(logo)));
    write("scrambler", "cache-texts",
          selectors({1}) + plain(QStringList {QStringLiteral("a"), QString()}));
    write("scrambler", "cache-hash",
          selectors({1}) + plain(QVariantHash {{"n", 1.5}, {"r", QRect(0, 0, 9, 9)}}));
    write("scrambler", "queue-action", selectors({2}) + plain(action));
    Project website;
    website.fromJson(project());
    EntityCollection projects(newProject);
    projects.setFromJsonArray(QJsonArray {project()});
    Timer minute;
    minute.fromJson(timer());
    Comment comment;
    comment.fromJson(QJsonObject {
        {"id", 401},
        {"id_issue", 7},
        {"text", "Looks good"},
        {"sections", QJsonArray {"s1"}},
        {"comment_files", QJsonArray {QJsonObject {{"id", 402}, {"file_name", "a.png"}}}}});
    write("scrambler", "cache-project", selectors({1}) + plain(website.toVariant()));
    write("scrambler", "cache-projects", selectors({1}) + plain(projects.toVariant()));
    write("scrambler", "cache-comment", selectors({1}) + plain(comment.toVariant()));
    write("scrambler", "queue-timer", selectors({2}) + plain(minute.toVariant()));
}

void serviceReplySeeds()
{
    // Request indexes of servicereply.cpp (0 task info ... 17 category
    // rename, 18 start-up data ... 28 password reset); status 0 is 200, 1 is
    // 400, 7 is 417, 9 is 500, 11 no status.
    const QByteArray issue = json(QJsonObject {{"issue", task()}});
    write("servicereply", "info", selectors({0, 0}) + "\n\n" + issue);
    write("servicereply", "info-headers",
          selectors({0, 0})
              + "Company-Current-Date: 2024-03-09T10:07:09Z\nCompany-Updated: 1700000000\n"
                "X-Pagination-Total-Count: 40\nX-Pagination-Page-Count: 2\n"
                "X-Pagination-Current-Page: 1\nX-Pagination-Per-Page: 20\n\n"
              + issue);
    write("servicereply", "watchers", selectors({1, 0}) + "\n\n" + issue);
    write("servicereply", "status", selectors({2, 0}) + "\n\n" + issue);
    write("servicereply", "starred", selectors({3, 0}) + "\n\n" + issue);
    write("servicereply", "name", selectors({5, 0}) + "\n\n" + issue);
    write("servicereply", "name-web-thumb",
          selectors({5, 0}) + "\n\n" + json(QJsonObject {{"issue", task(true)}}));
    write("servicereply", "assign", selectors({8, 0}) + "\n\n" + issue);
    write("servicereply", "due-on", selectors({10, 0}) + "\n\n" + issue);
    write("servicereply", "categories",
          selectors({11, 0}) + "\n\n"
              + json(QJsonObject {
                  {"categories",
                   QJsonArray {QJsonObject {{"id", 501}, {"name", "Frontend"}, {"cnt_use", 3}}}}}));
    write("servicereply", "category",
          selectors({12, 0}) + "\n\n"
              + json(QJsonObject {{"category", QJsonObject {{"id", 505}, {"name", "QA"}}}}));
    const QJsonObject file {{"file", QJsonObject {{"url", "https://files.tavo.test/690/a.jpg"}}}};
    write("servicereply", "gallery",
          selectors({14, 0}) + "\n\n"
              + json(QJsonObject {
                  {"draw_screens",
                   QJsonArray {QJsonObject {
                       {"id", 690}, {"dta_create", "2024-03-09 10:07:09"}, {"info", file}}}}}));
    write("servicereply", "share",
          selectors({15, 0}) + "\n\n"
              + json(QJsonObject {{"id", 691},
                                  {"hash", "h691"},
                                  {"is_shared", true},
                                  {"shared_url", "https://tavo.test/s/h691"},
                                  {"dta_create", "2024-03-09 10:07:09"},
                                  {"info", file}}));
    write("servicereply", "share-error",
          selectors({16, 7}) + "\n\n"
              + json(QJsonObject {{"first_errors", QJsonObject {{"img", "too large"}}}}));
    write(
        "servicereply", "error-400",
        selectors({17, 1}) + "\n\n"
            + json(QJsonObject {
                {"name", "Bad Request"}, {"message", "Missing id"}, {"code", 0}, {"status", 400}}));
    write("servicereply", "error-417",
          selectors({17, 7}) + "\n\n"
              + json(QJsonObject {{"first_errors", QJsonObject {{"name", "Name is taken"}}}}));
    write("servicereply", "error-500-text", selectors({17, 9}) + "\n\nInternal error");
    write("servicereply", "no-status", selectors({2, 11}));
    const QJsonObject appInit {
        {"user", user()},
        {"user_settings", QJsonObject {{"lang", "en"}, {"submit_key", "Enter"}}},
        {"auth_items", QJsonObject {{"owner", true}}},
        {"user_settings_global",
         QJsonObject {{"client_settings",
                       QJsonArray {QJsonObject {{"screenshotKeySequence", "Ctrl+Shift+S"}},
                                   QJsonObject {{"isShowNotification", true}}}}}},
        {"companies", QJsonArray {company()}},
        {"hidden_projects", QJsonArray {202}},
    };
    write("servicereply", "app-init", selectors({18, 0}) + "\n\n" + json(appInit));
    write("servicereply", "login",
          selectors({19, 0}) + "\n\n"
              + json(QJsonObject {{"token", "t0k3n"}, {"user", user()}, {"app_init", appInit}}));
    write("servicereply", "user",
          selectors({20, 0}) + "\n\n" + json(QJsonObject {{"user", user()}}));
    write("servicereply", "user-foreign",
          selectors({21, 0}) + "\n\n" + json(QJsonObject {{"users", QJsonArray {user()}}}));
    write("servicereply", "users-by-project",
          selectors({22, 0}) + "\n\n" + json(QJsonObject {{"users", QJsonArray {user()}}}));
    write("servicereply", "timer-create",
          selectors({24, 0}) + "\n\n" + json(QJsonObject {{"timer", timer()}}));
    write("servicereply", "timer-end",
          selectors({26, 0}) + "\n\n" + json(QJsonObject {{"timer", timer()}}));
    write("servicereply", "screenshot",
          selectors({27, 0}) + "\n\n" + json(QJsonObject {{"screen", QJsonObject {{"id", 77}}}}));
    // 29 comments of a task ... 38 task statistics, 39 per-day totals.
    const QJsonObject commentFile {
        {"id", 402},
        {"is_audio", true},
        {"duration", 3},
        {"file_name", "note.ogg"},
        {"audio_wave_form", QJsonArray {1, 5, 9}},
        {"info",
         QJsonObject {{"medium",
                       QJsonObject {{"url", "https://files.tavo.test/402/m.jpg"},
                                    {"sizes", QJsonObject {{"w", 320}, {"h", 200}}}}}}}};
    const QJsonObject comment {{"id", 401},
                               {"id_issue", 7},
                               {"id_user", 101},
                               {"text", "Looks good"},
                               {"dta_create", "2024-03-09 10:07:09"},
                               {"sections", QJsonArray {"s1"}},
                               {"comment_files", QJsonArray {commentFile}}};
    write("servicereply", "comments",
          selectors({29, 0}) + "X-Pagination-Current-Page: 1\nX-Pagination-Page-Count: 2\n\n"
              + json(QJsonObject {{"comments", QJsonArray {comment}}}));
    write("servicereply", "comments-page-2",
          selectors({29, 0}) + "X-Pagination-Current-Page: 2\n\n"
              + json(QJsonObject {{"comments", QJsonArray {comment}}}));
    write("servicereply", "comments-shared",
          selectors({30, 0}) + "\n\n" + json(QJsonObject {{"comments", QJsonArray {comment}}}));
    write("servicereply", "comment",
          selectors({31, 0}) + "\n\n" + json(QJsonObject {{"comment", comment}}));
    write("servicereply", "comment-create",
          selectors({32, 0}) + "\n\n" + json(QJsonObject {{"comment", comment}}));
    write("servicereply", "comment-reply-error",
          selectors({33, 7}) + "\n\n"
              + json(QJsonObject {{"first_errors", QJsonObject {{"text", "Text is empty"}}}}));
    write("servicereply", "comment-attachment",
          selectors({34, 0}) + "\n\n"
              + json(QJsonObject {{"comment_files", QJsonArray {commentFile}}}));
    write("servicereply", "comment-read", selectors({35, 0}) + "\n\n{}");
    write("servicereply", "event-counts",
          selectors({36, 0}) + "\n\n"
              + json(QJsonObject {
                  {"counts_by_project",
                   QJsonArray {QJsonObject {{"id_project", 201}, {"count", 4}},
                               QJsonObject {{"id_project", "201"}, {"count", "2147483647"}}}}}));
    write("servicereply", "unread-comments",
          selectors({37, 0}) + "\n\n"
              + json(QJsonObject {
                  {"issues", QJsonArray {QJsonObject {{"id", 7}, {"unread_events", 3}}}}}));
    write("servicereply", "issues-stats",
          selectors({38, 0}) + "\n\n" + json(QJsonObject {{"timers", QJsonArray {timer()}}}));
    write("servicereply", "day-totals",
          selectors({39, 0}) + "\n\n"
              + json(QJsonObject {
                  {"timers",
                   QJsonArray {QJsonObject {{"date", "2024-03-09"},
                                            {"data",
                                             QJsonArray {QJsonObject {{"spent_sec", 3600},
                                                                      {"spent_sec_bug", 600}}}}},
                               QJsonObject {{"date", "2024-03-10"}, {"data", QJsonValue()}}}}}));
}

void entityJsonSeeds()
{
    // Reader indexes of entityjson.cpp: 0 task, 1 company, 2 user, 3 user
    // settings, 4 project, 5 timer, 6 roles, 7 comment, 8 comment file; an
    // array fills a collection (7 comments, 8 comment files, any other index
    // % 3: 0 tasks, 1 companies, 2 projects).
    write("entityjson", "task", selectors({0}) + json(task()));
    write("entityjson", "company", selectors({1}) + json(company()));
    write("entityjson", "user", selectors({2}) + json(user()));
    write("entityjson", "settings",
          selectors({3})
              + json(QJsonObject {{"hide_inactive_users", true},
                                  {"submit_key", "Ctrl+Enter"},
                                  {"lang", "en"},
                                  {"mute_until_period", 30}}));
    write("entityjson", "project", selectors({4}) + json(project()));
    write("entityjson", "timer", selectors({5}) + json(timer()));
    write("entityjson", "roles",
          selectors({6}) + json(QJsonObject {{"owner", true}, {"coder", false}}));
    write("entityjson", "tasks", selectors({0}) + json(QJsonArray {task(), task()}));
    write("entityjson", "companies", selectors({1}) + json(QJsonArray {company()}));
    write("entityjson", "projects", selectors({2}) + json(QJsonArray {project(), project()}));
    const QJsonObject file {
        {"id", 402},
        {"file_name", "shot.png"},
        {"info",
         QJsonObject {{"medium",
                       QJsonObject {{"url", "https://files.tavo.test/402/m.png"},
                                    {"sizes", QJsonObject {{"w", 320}, {"h", 200}}}}}}}};
    const QJsonObject comment {{"id", 401},
                               {"id_issue", 7},
                               {"text", "Looks good"},
                               {"author_name", "Ann"},
                               {"author_avatar", "https://files.tavo.test/u/101.png"},
                               {"seen_by", QJsonArray {101, 102}},
                               {"dta_create", "2024-03-09 10:07:09"},
                               {"sections", QJsonArray {"s1", 2}},
                               {"comment_files", QJsonArray {file}}};
    write("entityjson", "comment", selectors({7}) + json(comment));
    write("entityjson", "comments", selectors({7}) + json(QJsonArray {comment, comment}));
    write("entityjson", "comment-file", selectors({8}) + json(file));
}

void socketFrameSeeds()
{
    write("socketframe", "open",
          "0{\"sid\":\"abc\",\"upgrades\":[],\"pingInterval\":25000,\"pingTimeout\":20000}");
    write("socketframe", "pong", "3");
    write("socketframe", "connect", "40");
    write("socketframe", "change-online",
          "42[\"change_online\",{\"id_user\":101,\"is_online\":1,\"is_timer_online\":0,"
          "\"dta_activity\":\"2024-03-09 10:07:09\"}]");
    write("socketframe", "typing",
          "42[\"typing\",{\"type\":\"comment\",\"id_issue\":7,\"user\":{\"name\":\"Ann\"}}]");
    write("socketframe", "comment",
          "42[\"new_issue_comment\",{\"id_comment\":401,\"id_issue\":7,\"is_end_list\":true}]");
    write("socketframe", "instant-screen", "42[\"instant_screen_request\",{}]");
    write("socketframe", "dashboard", "42[\"dashboard_event\",{}]");
}

QByteArray jpeg(int width, int height, bool progressive)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 30, (x + y) * 10));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setQuality(50);
    writer.setProgressiveScanWrite(progressive);
    writer.write(image);
    return bytes;
}

void jpegExifSeeds()
{
    ExifHeader header;
    header.setSoftware(QStringLiteral("Tavo 0.1 linux"));
    header.setDateTimeOriginal(QStringLiteral("2024:03:09 10:07:09"));
    const QByteArray plainJpeg = jpeg(8, 8, false);
    write("jpegexif", "jfif", plainJpeg);
    write("jpegexif", "progressive", jpeg(8, 8, true));
    // The same picture with the program's EXIF segment after SOI.
    QByteArray withExif = plainJpeg.left(2);
    const QByteArray payload = header.toJpegPayload();
    withExif += "\xFF\xE1";
    withExif += char((payload.size() + 2) >> 8);
    withExif += char((payload.size() + 2) & 0xFF);
    withExif += payload + plainJpeg.mid(2);
    write("jpegexif", "exif", withExif);
    write("jpegexif", "tiff-le", header.toTiff());
    // The same structure in big-endian order, as other cameras write it.
    const QByteArray tiffBe = QByteArray::fromHex(
        "4d4d002a00000008000201310002000000050000002687690004000000010000002c000000005461766f"
        "0000000190030002000000140000003e00000000323032343a30333a30392031303a30373a303900");
    write("jpegexif", "tiff-be", tiffBe);
}

QByteArray record(std::int32_t tag, const Body &body)
{
    const Record r = frame(tag, body);
    return QByteArray(reinterpret_cast<const char *>(r.data()), int(r.size()));
}

void inputRecordSeeds()
{
    KeyEvent press;
    press.type = KeyPressed;
    press.time = 1700000000000;
    press.mask = Mask::ShiftLeft;
    press.keycode = VirtualKey::A;
    press.rawcode = 65;
    KeyEvent release = press;
    release.type = KeyReleased;
    KeyEvent typed = press;
    typed.type = KeyTyped;
    typed.keychar = 'A';
    MouseEvent move;
    move.type = MouseMoved;
    move.time = 1700000000100;
    move.x = 321;
    move.y = 123;
    MouseEvent click = move;
    click.type = MousePressed;
    click.button = Button::Left;
    click.clicks = 1;
    WheelEvent wheel;
    wheel.type = MouseWheel;
    wheel.time = 1700000000200;
    wheel.clicks = 1;
    wheel.scrollType = Scroll::Unit;
    wheel.amount = 3;
    wheel.rotation = -1;
    wheel.direction = WheelDirection::Vertical;
    const QByteArray keys = record(KeyboardTag, encode(press)) + record(KeyboardTag, encode(typed))
        + record(KeyboardTag, encode(release));
    const QByteArray mouse = record(MouseTag, encode(move)) + record(MouseTag, encode(click))
        + record(MouseTag, encode(wheel));
    write("inputrecords", "keys-whole", selectors({43}) + keys);
    write("inputrecords", "mouse-split", selectors({9}) + mouse);
    write("inputrecords", "mixed-bytes", selectors({0}) + keys.left(44) + mouse.left(88));
}

QByteArray rect(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b)
{
    const DisplayRect value {l, t, r, b};
    return QByteArray(reinterpret_cast<const char *>(&value), int(sizeof value));
}

QByteArray pointer(int kind, std::int32_t x, std::int32_t y)
{
    QByteArray out(1, char(kind));
    for (std::int32_t v : {x, y})
        for (int i = 0; i < 4; ++i)
            out.append(char(std::uint32_t(v) >> (8 * i)));
    return out;
}

void displayRectSeeds()
{
    // Kinds: 0 relative motion, 1 absolute, 2 button (bit 2: pressed).
    const QByteArray events = pointer(0, -200, -200) + pointer(1, 4000, 400) + pointer(6, 0, 0)
        + pointer(2, 0, 0) + pointer(0, 40000, 9000);
    write("displayrect", "two-screens", selectors({16}) + rect(0, 0, 3199, 1079) + events);
    write("displayrect", "offset", selectors({16}) + rect(-1280, 100, 1919, 1179) + events);
    write("displayrect", "missing", selectors({0}) + events);
}

void stopLineSeeds()
{
    write("stopline", "stop", selectors({255}) + "stop\n");
    write("stopline", "noise-then-stop", selectors({2}) + "stopp\nsto\nstop\n");
    write("stopline", "long-line", selectors({100}) + QByteArray(510, 'x') + "stop\n");
}

QByteArray frameBytes(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char(i * 7 + 3);
    return out;
}

QByteArray videoHeader(int source, int target, int width, int height, int alignShift)
{
    return selectors(
        {source, target, width & 0xFF, width >> 8, height & 0xFF, height >> 8, alignShift});
}

void videoConvertSeeds()
{
    // Sources 0 to 5: bgr24, rgb24, abgr, argb, 0bgr, 0rgb (the stream
    // formats); target 0 is 0rgb.
    write("videoconvert", "bgr24", videoHeader(0, 0, 8, 4, 0) + frameBytes(8 * 4 * 3));
    write("videoconvert", "rgb24", videoHeader(1, 0, 7, 3, 0) + frameBytes(7 * 3 * 3));
    write("videoconvert", "abgr", videoHeader(2, 0, 4, 4, 0) + frameBytes(4 * 4 * 4));
    write("videoconvert", "argb", videoHeader(3, 0, 5, 2, 0) + frameBytes(5 * 2 * 4));
    write("videoconvert", "0bgr-short", videoHeader(4, 0, 6, 6, 0) + frameBytes(100));
    write("videoconvert", "0rgb-yuv", videoHeader(5, 1, 6, 4, 2) + frameBytes(6 * 4 * 4));
    write("videoconvert", "rgb24-nv12", videoHeader(1, 10, 6, 4, 0) + frameBytes(6 * 4 * 3));
}

// The properties of a Format object (without its 16-byte header) as a
// stream settles on them.
QByteArray formatProps(spa_video_format format, std::uint32_t width, std::uint32_t height,
                       std::uint32_t fpsNum)
{
    std::uint8_t memory[1024];
    spa_pod_builder builder {};
    spa_pod_builder_init(&builder, memory, sizeof memory);
    spa_video_info_raw info {};
    info.format = format;
    info.size = spa_rectangle {width, height};
    info.framerate = spa_fraction {fpsNum, 1};
    const spa_pod *pod = spa_format_video_raw_build(&builder, SPA_PARAM_Format, &info);
    const int header = int(sizeof(spa_pod_object));
    const auto *bytes = reinterpret_cast<const char *>(pod);
    return QByteArray(bytes + header, int(SPA_POD_SIZE(pod)) - header);
}

QByteArray chunkHeader(const QByteArray &props, std::uint32_t offset, std::uint32_t size,
                       std::int32_t stride, std::uint8_t flags)
{
    QByteArray out;
    const auto add = [&out](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char(value >> (8 * i)));
    };
    add(std::uint32_t(props.size()), 2);
    out += props;
    add(offset, 4);
    add(size, 4);
    add(std::uint32_t(stride), 4);
    add(flags, 1);
    return out;
}

void frameIntakeSeeds()
{
    const QByteArray bgrx = formatProps(SPA_VIDEO_FORMAT_BGRx, 4, 3, 30);
    write("frameintake", "bgrx-copied", chunkHeader(bgrx, 0, 48, 16, 0) + frameBytes(48));
    write("frameintake", "bgrx-stride",
          chunkHeader(bgrx, 8, 3 * 24, 24, 0) + frameBytes(8 + 3 * 24));
    const QByteArray rgb = formatProps(SPA_VIDEO_FORMAT_RGB, 5, 2, 60);
    write("frameintake", "rgb-converted", chunkHeader(rgb, 0, 30, 15, 0) + frameBytes(30));
    const QByteArray rgba = formatProps(SPA_VIDEO_FORMAT_RGBA, 3, 3, 0);
    write("frameintake", "rgba-no-rate", chunkHeader(rgba, 0, 36, 0, 0) + frameBytes(36));
    const QByteArray bgra = formatProps(SPA_VIDEO_FORMAT_BGRA, 2, 2, 25);
    write("frameintake", "bgra-corrupted",
          chunkHeader(bgra, 0, 16, 8, SPA_CHUNK_FLAG_CORRUPTED) + frameBytes(16));
    const QByteArray nv12 = formatProps(SPA_VIDEO_FORMAT_NV12, 4, 4, 30);
    write("frameintake", "nv12-unknown", chunkHeader(nv12, 0, 24, 4, 0) + frameBytes(24));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: %s CORPUS_FOLDER\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    FuzzApp::startApp();
    scramblerSeeds();
    serviceReplySeeds();
    entityJsonSeeds();
    socketFrameSeeds();
    jpegExifSeeds();
    inputRecordSeeds();
    displayRectSeeds();
    stopLineSeeds();
    videoConvertSeeds();
    frameIntakeSeeds();
    return 0;
}
