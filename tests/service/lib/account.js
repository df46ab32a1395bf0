'use strict';
// Sign-in, the start-up data, users and the client settings of the signed-in
// user ("account" and "users" of the seed).

const multipart = require('./multipart');
const { json, error } = require('./reply');

// Runs handler only for a request with the session's token (401 otherwise).
// Looked up at call time: routes.js requires this module while it loads.
function signedIn(handler) {
  return (ctx) => require('./routes').authorized(ctx) && handler(ctx);
}

// The service's answer to a form it refuses: 417 with the first error of
// each field.
function refused(res, field, message) {
  json(res, 417, { name: 'Expectation Failed', message, code: 0, status: 417,
    first_errors: { [field]: message } });
}

function bodyObject(ctx) {
  if (ctx.json && typeof ctx.json === 'object' && !Array.isArray(ctx.json))
    return ctx.json;
  error(ctx.res, 400, 'Bad Request', 'The body must be a JSON object.');
  return null;
}

function currentUser(data) {
  return data.users.find((u) => u.id === data.account.userId);
}

// The start-up object: the signed-in user, the parts of their settings,
// their companies and hidden projects.
function appInit(data) {
  const account = data.account;
  return {
    user: currentUser(data),
    user_settings: account.userSettings,
    auth_items: account.authItems,
    user_settings_global: { client_settings: account.clientSettings },
    companies: data.companies,
    hidden_projects: account.hiddenProjects,
  };
}

function login(ctx) {
  const body = bodyObject(ctx);
  if (!body)
    return;
  const { data } = ctx.session;
  if (typeof body.email !== 'string' || typeof body.password !== 'string')
    return refused(ctx.res, 'email', 'Email and password are required.');
  if (body.email.toLowerCase() !== data.account.email || body.password !== data.account.password)
    return refused(ctx.res, 'password', 'Incorrect email or password.');
  json(ctx.res, 200, { token: data.accessToken, user: currentUser(data), app_init: appInit(data) });
}

function forgotPassword(ctx) {
  const body = bodyObject(ctx);
  if (!body)
    return;
  const { data } = ctx.session;
  const email = typeof body.email === 'string' ? body.email.toLowerCase() : '';
  if (!data.users.some((u) => u.email === email))
    return refused(ctx.res, 'email', 'There is no user with this email address.');
  (data.stored.passwordResets = data.stored.passwordResets || []).push(email);
  json(ctx.res, 200, { message: 'Check your email for further instructions.' });
}

// Lists of users come with the paging headers of the service.
function userList(res, users) {
  json(res, 200, { users }, {
    'X-Pagination-Total-Count': String(users.length),
    'X-Pagination-Page-Count': '1',
    'X-Pagination-Current-Page': '1',
    'X-Pagination-Per-Page': '1000',
  });
}

function userById(ctx) {
  const { data } = ctx.session;
  const id = /^\d+$/.test(ctx.params.id) ? Number(ctx.params.id) : NaN;
  const user = data.users.find((u) => u.id === id);
  if (!user)
    return error(ctx.res, 404, 'Not Found', 'User not found.');
  json(ctx.res, 200, { user });
}

function foreignUsers(ctx) {
  const { data } = ctx.session;
  const ids = (ctx.query.get('ids') || '').split(',').filter((t) => /^\d+$/.test(t)).map(Number);
  const known = [...data.users, ...data.foreignUsers];
  userList(ctx.res, ids.map((id) => known.find((u) => u.id === id)).filter(Boolean));
}

function usersByProject(ctx) {
  const { data } = ctx.session;
  if (!ctx.query.has('id'))
    return userList(ctx.res, data.users);
  const ids = data.projectUsers[ctx.query.get('id')] || [];
  userList(ctx.res, data.users.filter((u) => ids.includes(u.id)));
}

// The client settings: an array of objects, kept as the start-up data's copy.
function putSettings(ctx) {
  const body = bodyObject(ctx);
  if (!body)
    return;
  const list = body.client_settings;
  if (!Array.isArray(list) || list.some((e) => !e || typeof e !== 'object' || Array.isArray(e)))
    return error(ctx.res, 400, 'Bad Request', '"client_settings" must be an array of objects.');
  ctx.session.data.account.clientSettings = list;
  json(ctx.res, 200, { client_settings: list });
}

// A zip archive of the client's logs, kept with the part's headers.
function logUpload(ctx) {
  const parts = multipart.parse(ctx.req.headers['content-type'], ctx.body);
  if (!parts)
    return error(ctx.res, 400, 'Bad Request', 'The body must be multipart form data.');
  const archive = parts.find((p) => p.name === 'base_name');
  if (!archive || archive.data.length === 0)
    return json(ctx.res, 417, { first_errors: { base_name: 'The log archive cannot be blank.' } });
  const stored = ctx.session.data.stored;
  (stored.logUploads = stored.logUploads || []).push({
    parts: parts.length, filename: archive.filename, headers: archive.headers,
    dataBase64: archive.data.toString('base64'),
  });
  json(ctx.res, 200, {});
}

const routes = [
  ['POST', '/auth/login', login],
  ['POST', '/forgot-password', forgotPassword],
  ['GET', '/auth/init', signedIn((ctx) => json(ctx.res, 200, appInit(ctx.session.data)))],
  ['GET', '/users/profile', signedIn((ctx) => json(ctx.res, 200, { user: currentUser(ctx.session.data) }))],
  ['GET', '/users/foreign', signedIn(foreignUsers)],
  ['GET', '/users/by-project', signedIn(usersByProject)],
  ['GET', '/users/:id', signedIn(userById)],
  ['PUT', '/settings-global/update', signedIn(putSettings)],
  ['POST', '/tech/log-tracker', signedIn(logUpload)],
];

module.exports = { routes, appInit };
