'use strict';
// Route helpers shared by the resource modules (tasks, categories, gallery).

const { error } = require('./reply');

// Wraps a handler so that it runs only for a request with the session's
// token (routes.js answers 401 otherwise). Looked up at call time: routes.js
// requires the resource modules while it loads.
function signedIn(handler) {
  return (ctx) => require('./routes').authorized(ctx) && handler(ctx);
}

// The JSON body as an object, or a 400 reply and null.
function bodyObject(ctx) {
  if (ctx.json && typeof ctx.json === 'object' && !Array.isArray(ctx.json))
    return ctx.json;
  error(ctx.res, 400, 'Bad Request', 'The body must be a JSON object.');
  return null;
}

// Checks that every named member of body has the JSON type given
// ('number', 'string', 'boolean', 'array', 'string|null' ...); answers 400
// and returns false otherwise. Members not present are accepted unless
// required is set.
function typed(ctx, body, types, required = false) {
  for (const [key, type] of Object.entries(types)) {
    if (!(key in body)) {
      if (!required)
        continue;
      error(ctx.res, 400, 'Bad Request', `Missing "${key}".`);
      return false;
    }
    const value = body[key];
    const actual = value === null ? 'null' : Array.isArray(value) ? 'array' : typeof value;
    if (!type.split('|').includes(actual)) {
      error(ctx.res, 400, 'Bad Request', `"${key}" must be ${type}, not ${actual}.`);
      return false;
    }
  }
  return true;
}

// An integer query value, or NaN.
function queryInt(ctx, key) {
  const text = ctx.query.get(key);
  return /^-?\d+$/.test(text || '') ? parseInt(text, 10) : NaN;
}

// The service's date-time text (UTC) of a Date.
function serviceDate(date) {
  return date.toISOString().replace('T', ' ').replace(/\..*$/, '');
}

// The company a request works in: the one whose uid its "Client-Company"
// header names, else the signed-in user's own company (the first of the
// user's own, else the first), as the service falls back to it.
function companyOf(ctx) {
  const { companies } = ctx.session.data;
  const uid = ctx.req.headers['client-company'];
  return companies.find((c) => uid && c.uid === uid)
    || companies.find((c) => c.is_my) || companies[0] || null;
}

module.exports = { signedIn, bodyObject, typed, queryInt, serviceDate, companyOf };
