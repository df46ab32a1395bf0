'use strict';
// Gallery routes ("draw screens"): the user's uploaded screenshots and
// videos, listed, deleted, uploaded and shared by a link that is activated
// by its hash. Uploads are kept in data.stored.uploads with their parts, so
// tests can read what was sent; an entry's url serves its uploaded file
// (lib/files.js), the index of that upload is its "upload".

const crypto = require('crypto');
const { json, error } = require('./reply');
const { signedIn, bodyObject, typed, queryInt, serviceDate } = require('./guard');
const multipart = require('./multipart');
const files = require('./files');

const publicForm = (s) => ({
  id: s.id, dta_create: s.dta_create, is_shared: s.is_shared, hash: s.hash,
  shared_url: s.shared_url, info: { file: { url: s.url } },
});

function index(ctx) {
  const perPage = queryInt(ctx, 'per-page');
  const page = Number.isNaN(queryInt(ctx, 'page')) ? 1 : queryInt(ctx, 'page');
  if (!(perPage > 0) || !(page > 0))
    return error(ctx.res, 400, 'Bad Request', 'Bad paging.');
  const type = ctx.query.get('filters[type]');
  const rows = ctx.session.data.drawScreens.filter((s) => !type || s.type === type);
  const slice = rows.slice((page - 1) * perPage, page * perPage);
  return json(ctx.res, 200, { draw_screens: slice.map(publicForm) }, {
    'X-Pagination-Total-Count': String(rows.length),
    'X-Pagination-Page-Count': String(Math.ceil(rows.length / perPage)),
    'X-Pagination-Current-Page': String(page),
    'X-Pagination-Per-Page': String(perPage),
  });
}

function remove(ctx) {
  const body = bodyObject(ctx);
  if (!body || !typed(ctx, body, { ids: 'array' }, true))
    return;
  const ids = new Set(body.ids.map(String));
  const data = ctx.session.data;
  data.drawScreens = data.drawScreens.filter((s) => !ids.has(String(s.id)));
  json(ctx.res, 200, {});
}

function create(ctx) {
  const parts = multipart.parse(ctx.req.headers['content-type'], ctx.body);
  if (!parts)
    return error(ctx.res, 400, 'Bad Request', 'The body must be multipart form data.');
  const stored = ctx.session.data.stored;
  stored.uploads = stored.uploads || [];
  stored.uploads.push(parts.map((p) => ({
    name: p.name, filename: p.filename, headers: p.headers, size: p.data.length,
    dataBase64: p.data.toString('base64'),
  })));
  const img = parts.find((p) => p.name === 'img');
  if (!img || img.data.length === 0)
    return json(ctx.res, 417, { first_errors: { img: 'Image cannot be blank.' } });
  const shared = (parts.find((p) => p.name === 'is_shared') || { data: '0' }).data.toString() === '1';
  const all = ctx.session.data.drawScreens;
  const id = Math.max(700, ...all.map((s) => s.id)) + 1;
  const hash = crypto.randomBytes(8).toString('hex');
  const screen = {
    id, type: (img.headers['content-type'] || '').startsWith('video/') ? 'video' : 'image',
    dta_create: serviceDate(new Date()),
    url: `${files.baseOf(ctx)}/files/g/${id}/${encodeURIComponent(img.filename || 'file')}`,
    is_shared: shared, hash, shared_url: shared ? `https://share.tavo.test/${hash}` : null,
    activated: false, upload: stored.uploads.length - 1,
  };
  all.unshift(screen);
  return json(ctx.res, 201, publicForm(screen));
}

function activate(ctx) {
  const hash = ctx.query.get('hash');
  const screen = ctx.session.data.drawScreens.find((s) => s.hash === hash);
  if (!screen)
    return error(ctx.res, 404, 'Not Found', 'Unknown link.');
  screen.activated = true;
  return json(ctx.res, 200, {});
}

const routes = [
  ['GET', '/draw-screens/index', signedIn(index)],
  ['DELETE', '/draw-screens/delete', signedIn(remove)],
  ['POST', '/draw-screens/create', signedIn(create)],
  ['POST', '/draw-screens/activate', signedIn(activate)],
];

module.exports = { routes };
