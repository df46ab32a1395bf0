'use strict';
// The service's REST interface: one table of routes. A route is
//   [method, pattern, handler]
// where pattern is a path below the API base with ":name" segments, and the
// handler gets ctx = { req, res, session, params, query, body, json } (query is
// a URLSearchParams, body the raw Buffer, json the parsed body or undefined).
// Unknown paths answer 404 with the service's error body.

const { json, error, paged } = require('./reply');

// Requires "Authorization: Bearer <token>"; answers 401 and returns false
// otherwise.
function authorized(ctx) {
  const header = ctx.req.headers.authorization || '';
  if (header === `Bearer ${ctx.session.data.accessToken}`)
    return true;
  error(ctx.res, 401, 'Unauthorized', 'Your request was made with invalid credentials.');
  return false;
}

const routes = [
  // Test helpers of the request layer: echo what arrived, and a paged list.
  ['*', '/test/echo', (ctx) => json(ctx.res, 200, {
    method: ctx.req.method, query: ctx.rawQuery, body: ctx.body.toString('utf8'),
  })],
  ['GET', '/test/items', (ctx) => paged(ctx.res, ctx.query, ctx.session.data.items)],
  ['GET', '/test/private', (ctx) => authorized(ctx) && json(ctx.res, 200, { ok: true })],
  ...require('./timertotals').routes,
  ...require('./tasks').routes,
  ...require('./lists').routes,
  ...require('./timerstats').routes,
  ...require('./categories').routes,
  ...require('./gallery').routes,
  ...require('./account').routes,
  ...require('./timers').routes,
  ...require('./comments').routes,
  ...require('./files').routes,
];

function compile(pattern) {
  const names = [];
  const source = pattern.replace(/:([A-Za-z_]+)/g, (_, name) => {
    names.push(name);
    return '([^/]+)';
  });
  return { regex: new RegExp(`^${source}/?$`), names };
}

const table = routes.map(([method, pattern, handler]) => ({ method, handler, ...compile(pattern) }));

function find(method, path) {
  for (const route of table) {
    if (route.method !== '*' && route.method !== method)
      continue;
    const m = route.regex.exec(path);
    if (!m)
      continue;
    const params = {};
    route.names.forEach((name, i) => { params[name] = decodeURIComponent(m[i + 1]); });
    return { handler: route.handler, params };
  }
  return null;
}

module.exports = { find, authorized };
