'use strict';
// The timer actions: start, note and bug flag changes, end, screenshots and
// activity minutes. What clients send is kept in session.data.stored:
//   timers   { id: timer }               the timers, with their actions
//   screens  [ screen ]                  every accepted screenshot
//   activity [ minute ]                  every accepted activity minute
//   timerLog [ { action, id_timer, client, ... } ] every accepted action in
//            order; client names the sender when its base was "/s/<id>~<client>"
// An action for a timer the service does not know is refused with 404, so a
// client that sends under a wrong or missing id is caught.

const crypto = require('crypto');
const { json, error } = require('./reply');
const { signedIn } = require('./guard');
const multipart = require('./multipart');

const DATE = /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/;

function stored(session) {
  const s = session.data.stored;
  if (!s.timers) {
    Object.assign(s, { timers: {}, screens: [], activity: [], timerLog: [] });
    s.nextTimerId = 812;
    s.nextScreenId = 55;
  }
  return s;
}

// The service's form of a timer (without the actions kept with it here).
function publicTimer(timer) {
  const { id, id_user, id_project, id_issue, dta_start, dta_end, spent_sec, is_bug, note,
    note_hash } = timer;
  return { id, id_user, id_project, id_issue, dta_start, dta_end, spent_sec, is_bug, note,
    note_hash };
}

// The service names a task's timers by the MD5 of "project|task|note" (an id
// that is not there is written as nothing), as the client does.
function noteHash(timer) {
  return crypto.createHash('md5')
    .update(`${timer.id_project ?? ''}|${timer.id_issue ?? ''}|${timer.note}`).digest('hex');
}

function timerOf(ctx, idText) {
  const timer = /^\d+$/.test(idText || '') ? stored(ctx.session).timers[idText] : undefined;
  if (!timer)
    error(ctx.res, 404, 'Not Found', 'Timer not found.');
  return timer;
}

function log(ctx, entry) {
  stored(ctx.session).timerLog.push({ ...entry, client: ctx.client || '', at: Date.now() });
}

function create(ctx) {
  const body = ctx.json || {};
  if (!DATE.test(body.dta_start || ''))
    return error(ctx.res, 417, 'Data Validation Failed', 'dta_start is invalid');
  const s = stored(ctx.session);
  const note = body.note || '';
  const timer = {
    id: s.nextTimerId++, id_user: 101, id_project: body.id_project ?? null,
    id_issue: body.id_issue ?? null, dta_start: body.dta_start, dta_end: body.dta_end ?? null,
    spent_sec: 0, is_bug: body.is_bug === true, note, changes: [],
  };
  timer.note_hash = noteHash(timer);
  s.timers[timer.id] = timer;
  log(ctx, { action: 'start', id_timer: timer.id, body });
  return json(ctx.res, 200, { timer: publicTimer(timer) });
}

function changeEnd(ctx) {
  const timer = timerOf(ctx, ctx.query.get('id'));
  if (!timer)
    return undefined;
  const end = (ctx.json || {}).dta_end;
  if (!DATE.test(end || ''))
    return error(ctx.res, 417, 'Data Validation Failed', 'dta_end is invalid');
  timer.dta_end = end;
  timer.spent_sec = Math.max(0, (Date.parse(`${end}Z`) - Date.parse(`${timer.dta_start}Z`)) / 1000);
  log(ctx, { action: 'stop', id_timer: timer.id, body: ctx.json });
  return json(ctx.res, 200, publicTimer(timer));
}

function change(ctx) {
  const timer = timerOf(ctx, ctx.params.id);
  if (!timer)
    return undefined;
  const body = ctx.json || {};
  const keys = Object.keys(body);
  if (keys.length !== 1 || !['note', 'is_bug'].includes(keys[0]))
    return error(ctx.res, 417, 'Data Validation Failed', 'one of note, is_bug expected');
  if (keys[0] === 'note') {
    timer.note = String(body.note);
    timer.note_hash = noteHash(timer);
  } else {
    timer.is_bug = body.is_bug === true;
  }
  timer.changes.push(body);
  log(ctx, { action: keys[0] === 'note' ? 'note' : 'bug', id_timer: timer.id, body });
  return json(ctx.res, 200, { timer: publicTimer(timer) });
}

function screenshot(ctx) {
  const timer = timerOf(ctx, ctx.query.get('id_timer'));
  if (!timer)
    return undefined;
  const parts = multipart.parse(ctx.req.headers['content-type'], ctx.body);
  const file = parts && parts.find((p) => p.name === 'file');
  const dta = parts && parts.find((p) => p.name === 'dta');
  if (!file || !dta || !DATE.test(dta.data.toString('latin1')))
    return error(ctx.res, 417, 'Data Validation Failed', 'dta and file are required');
  const s = stored(ctx.session);
  const instant = parts.find((p) => p.name === 'is_instant');
  const screen = {
    id: s.nextScreenId++, id_timer: timer.id, dta: dta.data.toString('latin1'),
    is_instant: instant ? instant.data.toString() === '1' : false,
    filename: file.filename, size: file.data.length,
    parts: parts.map((p) => ({
      name: p.name, filename: p.filename, headers: p.headers,
      body: p.name === 'file' ? undefined : p.data.toString('latin1'),
      bodyBase64: p.data.toString('base64'),
    })),
  };
  s.screens.push(screen);
  log(ctx, { action: 'screenshot', id_timer: timer.id, id_screen: screen.id, dta: screen.dta });
  const { parts: _, ...reply } = screen;
  return json(ctx.res, 200, { screen: reply });
}

function activity(ctx) {
  const timer = timerOf(ctx, ctx.query.get('id_timer'));
  if (!timer)
    return undefined;
  const body = ctx.json || {};
  if (!DATE.test(body.dta || ''))
    return error(ctx.res, 417, 'Data Validation Failed', 'dta is invalid');
  const minute = { id_timer: timer.id, ...body };
  stored(ctx.session).activity.push(minute);
  log(ctx, { action: 'activity', id_timer: timer.id, body });
  return json(ctx.res, 200, { activity: minute });
}

// The user's timers: filters[id_issue], filters[id_project] and
// filters[dta_start] (the service's date text) pick them; none lists all.
function list(ctx) {
  const filters = ['id_issue', 'id_project', 'dta_start']
    .map((name) => [name, ctx.query.get(`filters[${name}]`)])
    .filter(([, value]) => value !== null);
  const timers = Object.values(stored(ctx.session).timers)
    .filter((timer) => filters.every(([name, value]) => String(timer[name]) === value))
    .map(publicTimer);
  return json(ctx.res, 200, { timers });
}

// change-dta-end before ":id", which would match it too.
const routes = [
  ['GET', '/timers', signedIn(list)],
  ['POST', '/timers', signedIn(create)],
  ['PUT', '/timers/change-dta-end', signedIn(changeEnd)],
  ['PUT', '/timers/:id', signedIn(change)],
  ['POST', '/timers-screens/create', signedIn(screenshot)],
  ['POST', '/timers-activity-input/create', signedIn(activity)],
];

module.exports = { routes };
