'use strict';
// Task routes: fetching a task by number and changing its properties. Every
// change answers with the whole task under "issue".

const { json, error } = require('./reply');
const { signedIn, bodyObject, typed, queryInt } = require('./guard');

// A task as an "issue" reply carries it: with the name of its category as
// "tag1" (empty without one).
function issue(ctx, task) {
  const category = ctx.session.data.categories.find((c) => c.id === task.id_category);
  return { issue: { ...task, tag1: category ? category.name : '' } };
}

function taskById(ctx, id) {
  const task = ctx.session.data.tasks.find((t) => t.id === id);
  if (!task)
    error(ctx.res, 404, 'Not Found', `Issue ${id} not found.`);
  return task;
}

// PUT "<path>?id=<task>" with one member of the given type copied into the task.
function setter(path, key, type) {
  return ['PUT', path, signedIn((ctx) => {
    const task = taskById(ctx, queryInt(ctx, 'id'));
    const body = task && bodyObject(ctx);
    if (!body || !typed(ctx, body, { [key]: type }, true))
      return;
    task[key] = body[key];
    json(ctx.res, 200, issue(ctx, task));
  })];
}

function view(ctx) {
  const number = queryInt(ctx, 'number');
  const task = ctx.session.data.tasks.find((t) => t.number === number);
  if (!task)
    return error(ctx.res, 404, 'Not Found', `Issue number ${number} not found.`);
  return json(ctx.res, 200, issue(ctx, task));
}

function watchers(ctx) {
  const task = taskById(ctx, queryInt(ctx, 'id'));
  const body = task && bodyObject(ctx);
  const types = { id_watchers_exclude_add: 'array', id_watchers_exclude_del: 'array' };
  if (!body || !typed(ctx, body, types))
    return;
  const ids = new Set(task.watchersExclude.map((w) => w.id_user));
  for (const id of body.id_watchers_exclude_add || [])
    ids.add(id);
  for (const id of body.id_watchers_exclude_del || [])
    ids.delete(id);
  task.watchersExclude = [...ids].map((id) => ({ id_user: id }));
  json(ctx.res, 200, issue(ctx, task));
}

function starSection(ctx) {
  const id = queryInt(ctx, 'id');
  const comment = ctx.session.data.comments.find((c) => c.id === id);
  if (!comment)
    return error(ctx.res, 404, 'Not Found', `Comment ${id} not found.`);
  const body = bodyObject(ctx);
  if (!body || !typed(ctx, body, { is_starred: 'boolean', uid_section: 'string' }, true))
    return;
  const sections = new Set(comment.sections || []);
  if (body.is_starred)
    sections.add(body.uid_section);
  else
    sections.delete(body.uid_section);
  comment.sections = [...sections];
  return json(ctx.res, 200, { comment });
}

// PUT "issues/<id>": the body repeats the id as text and carries one of
// the changes below.
function update(ctx) {
  const task = taskById(ctx, parseInt(ctx.params.id, 10));
  const body = task && bodyObject(ctx);
  if (!body || !typed(ctx, body, { id: 'string', is_bug: 'number', name: 'string',
                                   id_category: 'number' }))
    return;
  if (body.id !== ctx.params.id)
    return error(ctx.res, 400, 'Bad Request', '"id" must repeat the id of the path.');
  if ('is_bug' in body)
    task.is_bug = body.is_bug !== 0;
  if ('name' in body)
    task.name = body.name;
  if ('id_category' in body)
    task.id_category = body.id_category === 0 ? null : body.id_category;
  return json(ctx.res, 200, issue(ctx, task));
}

const routes = [
  ['GET', '/issues/view', signedIn(view)],
  setter('/issues/status', 'status', 'string'),
  setter('/issues/assign', 'id_assigned_user', 'number'),
  setter('/issues/change-block-due-on', 'is_block_due_on', 'boolean'),
  setter('/issues/due-on', 'dta_due_on', 'string|null'),
  setter('/issues/starred', 'is_starred', 'boolean'),
  setter('/issues/priority', 'priority_weight', 'number'),
  ['PUT', '/issues/watchers', signedIn(watchers)],
  ['PUT', '/comments/starred-section', signedIn(starSection)],
  ['PUT', '/issues/:id', signedIn(update)],
];

module.exports = { routes };
