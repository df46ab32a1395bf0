'use strict';
// "timers/aggregate": the user's tracked seconds per day (mode "day"), from
// the seeded `dayTotals` of that user. Answers the days on or after the date
// of filters[dta_from] ("yyyy-MM-ddTHH:mm:ss" at the company's offset), in
// date order; a day of a user with no time is served with "data": null, as
// the service does.

const { json, error } = require('./reply');
const { signedIn, queryInt } = require('./guard');

function aggregate(ctx) {
  if (ctx.query.get('mode') !== 'day')
    return error(ctx.res, 400, 'Bad Request', '"mode" must be "day".');
  const user = queryInt(ctx, 'filters[id_user]');
  const dtaFrom = ctx.query.get('filters[dta_from]') || '';
  const from = /^(\d{4}-\d{2}-\d{2})T\d{2}:\d{2}:\d{2}$/.exec(dtaFrom);
  if (Number.isNaN(user) || !from)
    return error(ctx.res, 400, 'Bad Request', 'Need filters[id_user] and filters[dta_from].');
  const days = (ctx.session.data.dayTotals[user] || [])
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
