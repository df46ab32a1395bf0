'use strict';
// Per-test sessions. Tests run in parallel against one service, so each test
// asks for a session and sends its requests below "/s/<id>"; requests without
// that prefix belong to the session "default" (the demo). A session holds its
// own copy of the seeded data, its scripted replies and what it recorded.

const crypto = require('crypto');
const { seed } = require('./seed');

const sessions = new Map();
let serviceBase = 'https://127.0.0.1';

// The service's own address, for the addresses of files in seeded data.
function setServiceBase(url) {
  serviceBase = url;
}

function create(id = crypto.randomBytes(6).toString('hex')) {
  const data = seed(`${serviceBase}/s/${id}/files`);
  const session = { id, data, scripts: [], requests: [], clientSockets: new Set(), held: new Map() };
  sessions.set(id, session);
  return session;
}

function get(id) {
  return sessions.get(id) || (id === 'default' ? create('default') : null);
}

// Script entries: { method, path, status, headers, json | body | bodyBase64,
// delayMs, drip: { chunks, intervalMs }, drop, times }. "path" matches the
// path below the session exactly, or as a prefix when it ends with "*";
// "method" defaults to any. times: how many requests it answers (default 1,
// 0 = every one). pass: true lets the route answer, after delayMs. hold:
// "name" keeps the request unanswered until a test releases that name; it is
// then answered as the rest of the entry says.
function addScript(session, entry) {
  session.scripts.push({ times: 1, ...entry });
}

function matches(entry, method, path) {
  if (entry.method && entry.method.toUpperCase() !== method)
    return false;
  if (!entry.path)
    return true;
  return entry.path.endsWith('*') ? path.startsWith(entry.path.slice(0, -1)) : path === entry.path;
}

function takeScript(session, method, path) {
  const i = session.scripts.findIndex((e) => matches(e, method, path));
  if (i < 0)
    return null;
  const entry = session.scripts[i];
  if (entry.times > 0 && --entry.times === 0)
    session.scripts.splice(i, 1);
  return entry;
}

// A request held under name: answer runs when the name is released.
function hold(session, name, answer) {
  const key = String(name);
  session.held.set(key, [...(session.held.get(key) || []), answer]);
}

// Answers the requests held under name, in the order they came; how many.
function release(session, name) {
  const waiting = session.held.get(String(name)) || [];
  session.held.delete(String(name));
  for (const answer of waiting)
    answer();
  return waiting.length;
}

module.exports = { setServiceBase, create, get, addScript, takeScript, hold, release };
