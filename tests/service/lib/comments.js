'use strict';
// Comment routes: a task's comments listed by task number (paged), shared
// comments listed by their hash, one comment fetched, comments created and
// answered, attachments uploaded and comments marked read; and the unread
// event counts per task and per project. Uploads are kept with their parts
// in data.stored.commentUploads (the answered records by file id in
// data.stored.commentFiles: a comment whose text names a file by its
// "data-id" carries that record in its "comment_files"), read marks in
// data.stored.readComments.

const { json, error } = require('./reply');
const { signedIn, bodyObject, typed, queryInt, serviceDate } = require('./guard');
const multipart = require('./multipart');
const files = require('./files');
const sockets = require('./sockets');

// The comment as the service sends it: without its share hash.
function publicForm(c) {
  const { share_hash: _, ...rest } = c;
  return rest;
}

function paging(ctx) {
  const perPage = queryInt(ctx, 'per-page');
  const page = queryInt(ctx, 'page');
  if (!(perPage > 0) || !(page > 0)) {
    error(ctx.res, 400, 'Bad Request', 'Bad paging.');
    return null;
  }
  return { perPage, page };
}

function listPage(ctx, rows) {
  const p = paging(ctx);
  if (!p)
    return;
  const slice = rows.slice((p.page - 1) * p.perPage, p.page * p.perPage);
  json(ctx.res, 200, { comments: slice.map(publicForm) }, {
    'X-Pagination-Total-Count': String(rows.length),
    'X-Pagination-Page-Count': String(Math.max(1, Math.ceil(rows.length / p.perPage))),
    'X-Pagination-Current-Page': String(p.page),
    'X-Pagination-Per-Page': String(p.perPage),
  });
}

function index(ctx) {
  const number = queryInt(ctx, 'number');
  if (Number.isNaN(number))
    return error(ctx.res, 400, 'Bad Request', '"number" must be a decimal number.');
  const task = ctx.session.data.tasks.find((t) => t.number === number);
  const rows = task ? ctx.session.data.comments.filter((c) => c.id_issue === task.id) : [];
  return listPage(ctx, rows);
}

function shared(ctx) {
  const hash = ctx.query.get('hash');
  const rows = ctx.session.data.comments.filter((c) => hash && c.share_hash === hash);
  if (rows.length === 0)
    return error(ctx.res, 404, 'Not Found', 'Unknown share hash.');
  return listPage(ctx, rows);
}

function view(ctx) {
  if (!paging(ctx))
    return;
  const id = /^\d+$/.test(ctx.params.id) ? parseInt(ctx.params.id, 10) : NaN;
  const comment = ctx.session.data.comments.find((c) => c.id === id);
  if (!comment)
    return error(ctx.res, 404, 'Not Found', `Comment ${ctx.params.id} not found.`);
  return json(ctx.res, 200, { comment: publicForm(comment) });
}

// A new comment of the signed-in user. With "announceComments" set in the
// session's data the service announces it to the session's sockets
// ("new_issue_comment"), its author's client too, as the real service tells
// every client of a new comment: that is how a sent reply reaches the list.
// The ids that the text's attachment elements (class "bu-image", "bu-video"
// or "bu-file") name in their "data-id", in order, each once.
function attachmentIds(text) {
  const ids = [];
  for (const [tag] of String(text).matchAll(/<[a-z][^>]*>/gi)) {
    const cls = /\bclass\s*=\s*"([^"]*)"/i.exec(tag);
    const id = /\bdata-id\s*=\s*"(\d+)"/i.exec(tag);
    if (cls && id && /(^|\s)bu-(image|video|file)(\s|$)/i.test(cls[1])) {
      const n = parseInt(id[1], 10);
      if (!ids.includes(n))
        ids.push(n);
    }
  }
  return ids;
}

// The records of the files this session uploaded that the text names: the
// comment's attachments, as the service lists them with the comment.
function attachmentsOf(session, text) {
  const known = (session.data.stored.commentFiles || {});
  return attachmentIds(text).filter((id) => known[id]).map((id) => known[id]);
}

function addComment(ctx, fields) {
  const all = ctx.session.data.comments;
  const comment = {
    id: Math.max(1000, ...all.map((c) => c.id)) + 1, type: 'simple', depth: 1,
    author_name: 'Ada Example', author_avatar: '', is_read: true,
    dta_create: serviceDate(new Date()), id_user: 101, is_active: true, is_edited: false,
    seen_by: [], sections: [], comment_files: attachmentsOf(ctx.session, fields.text || ''),
    ...fields,
  };
  all.push(comment);
  if (ctx.session.data.announceComments) {
    sockets.emitEvent(ctx.service, ctx.session, 'new_issue_comment',
                      { id_comment: comment.id, id_issue: comment.id_issue, is_end_list: true },
                      true);
  }
  return comment;
}

function textOf(ctx) {
  const body = bodyObject(ctx);
  return body && typed(ctx, body, { text: 'string' }, true) ? body.text : null;
}

function create(ctx) {
  const idIssue = queryInt(ctx, 'id_issue');
  if (!ctx.session.data.tasks.some((t) => t.id === idIssue))
    return error(ctx.res, 404, 'Not Found', `Issue ${ctx.query.get('id_issue')} not found.`);
  const text = textOf(ctx);
  if (text === null)
    return;
  return json(ctx.res, 201, { comment: publicForm(addComment(ctx, { id_issue: idIssue, text })) });
}

function reply(ctx) {
  const idComment = queryInt(ctx, 'id_comment');
  const parent = ctx.session.data.comments.find((c) => c.id === idComment);
  if (!parent)
    return error(ctx.res, 404, 'Not Found', `Comment ${ctx.query.get('id_comment')} not found.`);
  const text = textOf(ctx);
  if (text === null)
    return;
  const fields = { id_issue: parent.id_issue, depth: (parent.depth || 1) + 1, text,
                   reply_to: idComment };
  if (ctx.query.has('uid_section'))
    fields.uid_section = ctx.query.get('uid_section');
  return json(ctx.res, 201, { comment: publicForm(addComment(ctx, fields)) });
}

// What the service answers for one uploaded file: its kind and the file,
// medium and thumb addresses on the files route, with their sizes (the
// picture's own for an image, the video thumbnail's for any other file).
function uploadedFile(ctx, part, id) {
  const type = (part.headers['content-type'] || 'application/octet-stream').split(';')[0];
  const isImage = type.startsWith('image/');
  const isVideo = type.startsWith('video/');
  const sizes = (isImage && files.pictureSize(part.data)) || files.fixtureSize('clip-thumb.png');
  const at = `${files.baseOf(ctx)}/files/u/${id}`;
  const picture = { url: `${at}/thumb.png`, sizes };
  return {
    id, file_name: part.filename, base_name: part.filename.replace(/\.[^.]*$/, ''),
    mime_type: type, is_image: isImage, is_video: isVideo, is_audio: type.startsWith('audio/'),
    size: part.data.length,
    info: {
      file: { url: `${at}/${encodeURIComponent(part.filename)}`, sizes },
      medium: picture, thumb: picture,
    },
  };
}

function createAttachments(ctx) {
  const parts = multipart.parse(ctx.req.headers['content-type'], ctx.body);
  if (!parts)
    return error(ctx.res, 400, 'Bad Request', 'The body must be multipart form data.');
  const stored = ctx.session.data.stored;
  stored.commentUploads = stored.commentUploads || [];
  const files = parts.filter((p) => p.name === 'files[]' && p.filename);
  stored.nextFileId = (stored.nextFileId || 950) + files.length;
  const first = stored.nextFileId - files.length + 1;
  stored.commentUploads.push(parts.map((p) => ({
    name: p.name, filename: p.filename, headers: p.headers, size: p.data.length,
    dataBase64: p.data.toString('base64'),
    ...(files.includes(p) ? { fileId: first + files.indexOf(p) } : {}),
  })));
  if (files.length === 0)
    return json(ctx.res, 417, { first_errors: { files: 'Files cannot be blank.' } });
  const records = files.map((p, i) => uploadedFile(ctx, p, first + i));
  // Kept by id: a comment whose text names one lists it among its files.
  stored.commentFiles = stored.commentFiles || {};
  for (const record of records)
    stored.commentFiles[record.id] = record;
  return json(ctx.res, 201, { comment_files: records });
}

function readByComment(ctx) {
  const body = bodyObject(ctx);
  if (!body || !typed(ctx, body, { id_comment: 'string' }, true))
    return;
  if (!/^\d+$/.test(body.id_comment))
    return error(ctx.res, 400, 'Bad Request', '"id_comment" must be decimal text.');
  const comment = ctx.session.data.comments.find((c) => c.id === parseInt(body.id_comment, 10));
  if (!comment)
    return error(ctx.res, 404, 'Not Found', `Comment ${body.id_comment} not found.`);
  comment.is_read = true;
  const stored = ctx.session.data.stored;
  stored.readComments = [...(stored.readComments || []), comment.id];
  return json(ctx.res, 200, {});
}

function unreadByTask(ctx) {
  if (!paging(ctx))
    return;
  json(ctx.res, 200, { issues: ctx.session.data.unreadByTask });
}

// The service sends both values of each element as decimal text.
function unreadByProject(ctx) {
  json(ctx.res, 200, {
    counts_by_project: ctx.session.data.unreadByProject.map((e) => ({
      id_project: String(e.id_project), count: String(e.count),
    })),
  });
}

const routes = [
  ['GET', '/comments/index', signedIn(index)],
  ['GET', '/comments/shared', signedIn(shared)],
  ['POST', '/comments/create', signedIn(create)],
  ['POST', '/comments/reply', signedIn(reply)],
  ['POST', '/comments/create-attachments', signedIn(createAttachments)],
  ['PUT', '/events/read-by-comment', signedIn(readByComment)],
  ['GET', '/events/counts-by-project-unread', signedIn(unreadByProject)],
  ['GET', '/issues/with-unread-events', signedIn(unreadByTask)],
  ['GET', '/comments/:id', signedIn(view)],
];

module.exports = { routes, addComment };
