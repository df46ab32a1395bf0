'use strict';
// The project and task lists: "projects" (of the company that the
// "Client-Company" header names) and "issues" with their filters, sort keys
// and paging, and the creation of a task (POST "issues").

const { json, error, paged } = require('./reply');
const { signedIn, bodyObject, typed, companyOf } = require('./guard');
const { task: newTask } = require('./seed');
const { addComment } = require('./comments');

// The "filters[name]" items of the query, decoded as the service does
// (URLSearchParams: "+" is a blank, "%2B" a plus).
function filtersOf(query) {
  const filters = {};
  for (const [key, value] of query) {
    const m = /^filters\[([a-z_]+)\]$/.exec(key);
    if (m)
      filters[m[1]] = value;
  }
  return filters;
}

// A filter value that must be a decimal integer; answers 400 otherwise.
function intFilter(ctx, filters, name) {
  if (!(name in filters))
    return undefined;
  if (!/^-?\d+$/.test(filters[name])) {
    error(ctx.res, 400, 'Bad Request', `"filters[${name}]" must be an integer.`);
    return null;
  }
  return parseInt(filters[name], 10);
}

function listProjects(ctx) {
  const filters = filtersOf(ctx.query);
  const active = intFilter(ctx, filters, 'is_active');
  if (active === null)
    return;
  // The projects of the request's company only: each company has its own.
  const company = companyOf(ctx);
  const rows = ctx.session.data.projects
    .filter((p) => !company || p.id_company === undefined || p.id_company === company.id)
    .filter((p) => active === undefined || (p.is_active !== false) === (active === 1));
  paged(ctx.res, ctx.query, rows, 20, 'projects');
}

const sortValue = {
  is_unread: (t) => (t.unread_events > 0 ? 1 : 0),
  is_starred: (t) => (t.is_starred ? 1 : 0),
  priority_weight: (t) => t.priority_weight,
  dta_last_event: (t) => t.dta_last_event || '',
};

// "sort": keys joined by ",", each with "-" for descending order. Unknown
// keys answer 400, so a key sent wrongly shows.
function comparator(ctx, text) {
  const keys = text ? text.split(',') : [];
  const parts = [];
  for (const key of keys) {
    const descending = key.startsWith('-');
    const value = sortValue[descending ? key.slice(1) : key];
    if (!value) {
      error(ctx.res, 400, 'Bad Request', `Unknown sort key "${key}".`);
      return null;
    }
    parts.push({ value, sign: descending ? -1 : 1 });
  }
  return (a, b) => {
    for (const { value, sign } of parts) {
      const x = value(a);
      const y = value(b);
      if (x !== y)
        return (x < y ? -1 : 1) * sign;
    }
    return a.id - b.id;
  };
}

function listIssues(ctx) {
  const filters = filtersOf(ctx.query);
  const project = intFilter(ctx, filters, 'id_project');
  const assignee = intFilter(ctx, filters, 'id_assigned_user');
  const open = intFilter(ctx, filters, 'is_open');
  if (project === null || assignee === null || open === null)
    return;
  const compare = comparator(ctx, ctx.query.get('sort'));
  if (!compare)
    return;
  const keyword = 'keyword' in filters ? filters.keyword.toLowerCase() : null;
  const rows = ctx.session.data.tasks.filter((t) =>
    (project === undefined || t.id_project === project)
    && (assignee === undefined || t.id_assigned_user === assignee)
    && (open === undefined || t.is_open === (open === 1))
    && (keyword === null || t.name.toLowerCase().includes(keyword)
        || String(t.number) === keyword));
  paged(ctx.res, ctx.query, rows.sort(compare), 20, 'issues');
}

// A task's description is the text of its first comment, without markup.
function plainText(html) {
  const entities = { amp: '&', lt: '<', gt: '>', quot: '"', '#39': "'", nbsp: ' ' };
  return html.replace(/<(head|style)[^>]*>[\s\S]*?<\/\1>/gi, '')
    .replace(/<br\s*\/?>|<\/p>|<\/div>/gi, '\n')
    .replace(/<[^>]*>/g, '')
    .replace(/&(amp|lt|gt|quot|#39|nbsp);/g, (m, name) => entities[name])
    .trim();
}

function createIssue(ctx) {
  const body = bodyObject(ctx);
  const required = { name: 'string', id_project: 'number', priority_weight: 'number',
                     is_bug: 'boolean', comment: 'object' };
  if (!body || !typed(ctx, body, required, true) || !typed(ctx, body, { id_category: 'number' }))
    return;
  if (!typed(ctx, body.comment, { text: 'string' }, true))
    return;
  const data = ctx.session.data;
  if (!data.projects.some((p) => p.id === body.id_project))
    return error(ctx.res, 404, 'Not Found', `Project ${body.id_project} not found.`);
  const task = newTask({
    id: Math.max(...data.tasks.map((t) => t.id)) + 1,
    number: Math.max(...data.tasks.map((t) => t.number)) + 1,
    id_project: body.id_project, name: body.name, priority_weight: body.priority_weight,
    is_bug: body.is_bug, id_category: 'id_category' in body ? body.id_category : null,
    description: plainText(body.comment.text),
  });
  data.tasks.push(task);
  // The task's first comment holds the HTML as it was sent.
  addComment(ctx, { id_issue: task.id, text: body.comment.text });
  (data.stored.createdIssues = data.stored.createdIssues || []).push(body);
  json(ctx.res, 201, { issue: task });
}

const routes = [
  ['GET', '/projects', signedIn(listProjects)],
  ['GET', '/issues', signedIn(listIssues)],
  ['POST', '/issues', signedIn(createIssue)],
];

module.exports = { routes };
