'use strict';
// Local stand-in of the Tavo service: REST over HTTPS and the realtime socket
// (socket.io), on 127.0.0.1 only. Started by ./start, which makes the
// certificates; see README.md.
//
//   node server.js STATE_DIR
//
// STATE_DIR holds server.key/server.crt (signed by the test CA) and
// untrusted.key/untrusted.crt (signed by nobody the client trusts); the
// chosen ports are written to STATE_DIR/ports.json once both listen.

const fs = require('fs');
const https = require('https');
const path = require('path');

const control = require('./lib/control');
const files = require('./lib/files');
const routes = require('./lib/routes');
const sessions = require('./lib/sessions');
const scripted = require('./lib/scripted');
const sockets = require('./lib/sockets');
const { error } = require('./lib/reply');

const stateDir = process.argv[2];
const file = (name) => fs.readFileSync(path.join(stateDir, name));
const service = { baseUrl: '', io: null, tls: null };
let handshakes = 0; // numbers the TLS connections: a request names the one it came on

// "/s/<id>/rest" -> [id, "/rest", ""]; "/s/<id>~<client>/rest" -> [id, "/rest",
// client]; anything else belongs to "default".
function splitSession(urlPath) {
  const m = /^\/s\/([^/~]+)(?:~([^/]+))?(\/.*)?$/.exec(urlPath);
  return m ? [m[1], m[3] || '/', m[2] || ''] : ['default', urlPath, ''];
}

// The open connections of a session's named clients, from their first
// request on, so that a test can wait until every request of a killed client
// has been read.
function trackClient(req) {
  const [id, , client] = splitSession(new URL(req.url, 'https://127.0.0.1').pathname);
  const session = client && sessions.get(id);
  if (!session || session.clientSockets.has(req.socket))
    return;
  session.clientSockets.add(req.socket);
  req.socket.once('close', () => session.clientSockets.delete(req.socket));
}

function record(session, ctx) {
  const headers = [];
  for (let i = 0; i < ctx.req.rawHeaders.length; i += 2)
    headers.push([ctx.req.rawHeaders[i], ctx.req.rawHeaders[i + 1]]);
  const entry = {
    method: ctx.req.method, path: ctx.path, query: ctx.rawQuery, headers,
    body: ctx.body.toString('utf8'), bodyBase64: ctx.body.toString('base64'), at: Date.now(),
    connection: ctx.req.socket.tavoConnection || 0,
  };
  session.requests.push(entry);
  // How it was answered: the status once the reply is written whole
  // (answeredAt), or cutAt when the connection closed before that.
  ctx.res.on('finish', () => Object.assign(entry, { status: ctx.res.statusCode, answeredAt: Date.now() }));
  ctx.res.on('close', () => {
    if (!ctx.res.writableFinished)
      entry.cutAt = Date.now();
  });
}

function dispatch(ctx) {
  if (ctx.path.startsWith('/_control/'))
    return control.handle(ctx, service);
  const [id, below, client] = splitSession(ctx.path);
  const session = sessions.get(id);
  if (!session)
    return error(ctx.res, 404, 'Not Found', 'unknown session');
  ctx.session = session;
  ctx.service = service;
  ctx.path = below;
  ctx.client = client;
  record(session, ctx);
  announceCompanyUpdate(session, ctx.res);
  const entry = sessions.takeScript(session, ctx.req.method, below);
  if (entry && entry.hold)
    return sessions.hold(session, entry.hold, () => reply(ctx, entry));
  return reply(ctx, entry);
}

// The answer a request gets: its script entry's, or the route's.
function reply(ctx, entry) {
  if (entry && entry.pass) {
    spoilReply(ctx, entry);
    return setTimeout(() => answerSafely(ctx), entry.delayMs || 0);
  }
  if (entry)
    return scripted.play(ctx.req, ctx.res, entry);
  return answer(ctx);
}

// With "companyUpdated" set in the session's data (PATCH it with a larger
// number whenever a company's settings change) every reply carries it as the
// "Company-Updated" stamp, as the service tells its clients to load the
// company data again.
function announceCompanyUpdate(session, res) {
  if (session.data.companyUpdated)
    res.setHeader('Company-Updated', String(session.data.companyUpdated));
}

function answerSafely(ctx) {
  try {
    answer(ctx);
  } catch (e) {
    console.error(e);
    if (!ctx.res.headersSent)
      error(ctx.res, 500, 'Internal Server Error', String(e));
  }
}

// A route that did its work but whose reply does not arrive as sent:
// "garble" answers 200 with a body that is not JSON, "dropReply" closes the
// connection in the middle of the reply's body. (A connection closed before
// any byte of the reply makes the client's HTTP layer send the request
// again on its own.)
function spoilReply(ctx, entry) {
  if (!entry.garble && !entry.dropReply)
    return;
  const { res } = ctx;
  const writeHead = res.writeHead.bind(res);
  const write = res.write.bind(res);
  const end = res.end.bind(res);
  res.writeHead = () => res;
  res.write = () => true;
  res.end = () => {
    if (entry.dropReply) {
      writeHead(200, { 'Content-Type': 'application/json; charset=UTF-8', 'Content-Length': 4096 });
      write('{"timer": ', () => ctx.req.socket.destroy());
      return res;
    }
    const body = Buffer.from('<html>garbled');
    writeHead(200, { 'Content-Type': 'text/html; charset=UTF-8', 'Content-Length': body.length });
    return end(body);
  };
}

// The route's own answer.
function answer(ctx) {
  const below = ctx.path;
  const route = routes.find(ctx.req.method, below);
  if (!route)
    return error(ctx.res, 404, 'Not Found', `Page not found: ${below}`);
  ctx.params = route.params;
  return route.handler(ctx);
}

function onRequest(req, res) {
  trackClient(req);
  const chunks = [];
  req.on('data', (c) => chunks.push(c));
  req.on('end', () => {
    const url = new URL(req.url, 'https://127.0.0.1');
    const body = Buffer.concat(chunks);
    let parsed;
    try {
      parsed = body.length ? JSON.parse(body.toString('utf8')) : undefined;
    } catch (e) {
      parsed = undefined;
    }
    const ctx = {
      req, res, path: url.pathname, query: url.searchParams,
      rawQuery: url.search.replace(/^\?/, ''), body, json: parsed, params: {},
    };
    try {
      dispatch(ctx);
    } catch (e) {
      console.error(e);
      if (!res.headersSent)
        error(res, 500, 'Internal Server Error', String(e));
    }
  });
}

function listen(server) {
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server.address().port)));
}

async function main() {
  files.prepare(path.join(stateDir, 'media'));
  service.tls = { key: file('server.key'), cert: file('server.crt') };
  const trusted = https.createServer(service.tls, onRequest);
  const untrusted = https.createServer(
    { key: file('untrusted.key'), cert: file('untrusted.crt') }, onRequest);
  trusted.on('secureConnection', (socket) => { socket.tavoConnection = ++handshakes; });
  service.io = sockets.attachShared(trusted);
  const port = await listen(trusted);
  const untrustedPort = await listen(untrusted);
  service.baseUrl = `https://127.0.0.1:${port}`;
  sessions.setServiceBase(service.baseUrl);
  fs.writeFileSync(path.join(stateDir, 'ports.json.tmp'), JSON.stringify({ port, untrustedPort }));
  fs.renameSync(path.join(stateDir, 'ports.json.tmp'), path.join(stateDir, 'ports.json'));
}

process.on('SIGTERM', () => process.exit(0));
main();
