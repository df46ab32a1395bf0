'use strict';
// "timers/aggregate": the user's tracked seconds per day (mode "day"), from
// the seeded `dayTotals` of that user and the timers clients started and
// stopped since (counted on the day of their start at the offset of the
// company of the Client-Company header). Answers the days on or after the date
// of filters[dta_from] ("yyyy-MM-ddTHH:mm:ss" at the company's offset), in
// date order; a day of a user with no time is served with "data": null, as
// the service does.

const { json, error } = require('./reply');
const { signedIn, queryInt } = require('./guard');

// The seeded days of the user with the stopped timers of this session added.
function userDays(ctx, user) {
  const days = new Map((ctx.session.data.dayTotals[user] || []).map((day) => [day.date, { ...day }]));
  const uid = ctx.req.headers['client-company'];
  const company = ctx.session.data.companies.find((c) => c.uid === uid);
  const offsetMs = (company ? company.timezone_offset : 0) * 60000;
  const timers = Object.values((ctx.session.data.stored || {}).timers || {});
  for (const timer of timers) {
    if (timer.id_user !== user || !timer.dta_end)
      continue;
    const startMs = Date.parse(`${timer.dta_start.replace(' ', 'T')}Z`);
    const date = new Date(startMs + offsetMs).toISOString().slice(0, 10);
    const day = days.get(date) || { date };
    day.spent_sec = (day.spent_sec || 0) + timer.spent_sec;
    day.spent_sec_bug = (day.spent_sec_bug || 0) + (timer.is_bug ? timer.spent_sec : 0);
    days.set(date, day);
  }
  return [...days.values()];
}

function aggregate(ctx) {
  if (ctx.query.get('mode') !== 'day')
    return error(ctx.res, 400, 'Bad Request', '"mode" must be "day".');
  const user = queryInt(ctx, 'filters[id_user]');
  const dtaFrom = ctx.query.get('filters[dta_from]') || '';
  const from = /^(\d{4}-\d{2}-\d{2})T\d{2}:\d{2}:\d{2}$/.exec(dtaFrom);
  if (Number.isNaN(user) || !from)
    return error(ctx.res, 400, 'Bad Request', 'Need filters[id_user] and filters[dta_from].');
  const days = userDays(ctx, user)
    .filter((day) => day.date >= from[1])
    .sort((a, b) => (a.date < b.date ? -1 : a.date > b.date ? 1 : 0))
    .map((day) => ({
      date: day.date,
      data: day.spent_sec === undefined ? null
        : [{ spent_sec: day.spent_sec, spent_sec_bug: day.spent_sec_bug || 0 }],
    }));
  json(ctx.res, 200, { timers: days });
}

const routes = [
  ['GET', '/timers/aggregate', signedIn(aggregate)],
];

module.exports = { routes };
