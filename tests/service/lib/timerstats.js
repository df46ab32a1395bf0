'use strict';
// Task statistics: GET "timers/issues-stats" sums the tracked seconds of the
// signed-in user's timers that match the query's filters:
//   filters[note_hash]  the timers' note hash (required to match anything)
//   filters[dta_from]   "yyyy-MM-ddTHH:mm:ss" at the company's offset
//                       (company of the Client-Company header)
//   filters[is_bug]     "1": bug timers only
// It answers {"timers": [one timer carrying the total]} or {"timers": []}.
// The timers are the seeded data.statsTimers and what clients started
// (data.stored.timers).

const { json } = require('./reply');
const { signedIn } = require('./guard');

function utcMs(serviceDate) {
  return Date.parse(`${String(serviceDate).replace(' ', 'T')}Z`);
}

function companyOffsetMinutes(ctx) {
  const uid = ctx.req.headers['client-company'];
  const company = ctx.session.data.companies.find((c) => c.uid === uid);
  return company ? company.timezone_offset : 0;
}

function matching(ctx) {
  const hash = ctx.query.get('filters[note_hash]');
  const from = ctx.query.get('filters[dta_from]');
  const bugOnly = ctx.query.get('filters[is_bug]') === '1';
  const fromMs = from ? Date.parse(`${from}Z`) - companyOffsetMinutes(ctx) * 60000 : -Infinity;
  const started = Object.values(ctx.session.data.stored.timers || {});
  return [...ctx.session.data.statsTimers, ...started].filter((t) => hash !== null
    && t.note_hash === hash && utcMs(t.dta_start) >= fromMs && (!bugOnly || t.is_bug === true));
}

function issuesStats(ctx) {
  const timers = matching(ctx);
  if (timers.length === 0)
    return json(ctx.res, 200, { timers: [] });
  const total = timers.reduce((sum, t) => sum + (t.spent_sec || 0), 0);
  const first = timers[0];
  return json(ctx.res, 200, {
    timers: [{
      id: null, id_user: first.id_user, id_project: first.id_project, id_issue: first.id_issue,
      dta_start: null, dta_end: null, spent_sec: total, is_bug: ctx.query.get('filters[is_bug]') === '1',
      note: first.note, note_hash: first.note_hash,
    }],
  });
}

const routes = [
  ['GET', '/timers/issues-stats', signedIn(issuesStats)],
];

module.exports = { routes };
