'use strict';
// Category routes: a project's categories (regular, or suggested with
// is_auto 1), created, changed, deleted and made regular.

const { json, error } = require('./reply');
const { signedIn, bodyObject, typed, queryInt } = require('./guard');

const publicForm = (c) => ({ id: c.id, name: c.name, cnt_use: c.cnt_use });

function list(ctx) {
  const project = queryInt(ctx, 'filters[id_project]');
  const isAuto = queryInt(ctx, 'filters[is_auto]');
  const categories = ctx.session.data.categories
    .filter((c) => c.id_project === project && (Number.isNaN(isAuto) || c.is_auto === isAuto))
    .map(publicForm);
  json(ctx.res, 200, { categories });
}

function create(ctx) {
  const body = bodyObject(ctx);
  const types = { id_project: 'number', name: 'string', cnt_use: 'number' };
  if (!body || !typed(ctx, body, types, true))
    return;
  const all = ctx.session.data.categories;
  const category = {
    id: Math.max(500, ...all.map((c) => c.id)) + 1,
    id_project: body.id_project, name: body.name.trim(), cnt_use: body.cnt_use, is_auto: 0,
  };
  all.push(category);
  json(ctx.res, 201, { category: publicForm(category) });
}

// The "ids" member: an array of decimal texts.
function idsOf(ctx) {
  const body = bodyObject(ctx);
  if (!body || !typed(ctx, body, { ids: 'array' }, true))
    return null;
  if (!body.ids.every((id) => typeof id === 'string' && /^\d+$/.test(id))) {
    error(ctx.res, 400, 'Bad Request', '"ids" must hold decimal texts.');
    return null;
  }
  return new Set(body.ids.map(Number));
}

function remove(ctx) {
  const ids = idsOf(ctx);
  if (!ids)
    return;
  const data = ctx.session.data;
  data.categories = data.categories.filter((c) => !ids.has(c.id));
  json(ctx.res, 200, {});
}

function livenUp(ctx) {
  const ids = idsOf(ctx);
  if (!ids)
    return;
  for (const category of ctx.session.data.categories)
    if (ids.has(category.id))
      category.is_auto = 0;
  json(ctx.res, 200, {});
}

function change(ctx) {
  const id = parseInt(ctx.params.id, 10);
  const category = ctx.session.data.categories.find((c) => c.id === id);
  if (!category)
    return error(ctx.res, 404, 'Not Found', `Category ${id} not found.`);
  const body = bodyObject(ctx);
  if (!body || !typed(ctx, body, { name: 'string', cnt_use: 'number' }, true))
    return;
  category.name = body.name;
  category.cnt_use = body.cnt_use;
  return json(ctx.res, 200, { category: publicForm(category) });
}

const routes = [
  ['GET', '/categories', signedIn(list)],
  ['POST', '/categories', signedIn(create)],
  ['PUT', '/categories/delete', signedIn(remove)],
  ['PUT', '/categories/liven-up', signedIn(livenUp)],
  ['PUT', '/categories/:id', signedIn(change)],
];

module.exports = { routes };
