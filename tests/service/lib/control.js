'use strict';
// The control endpoint for tests, below "/_control":
//   POST   /_control/sessions                -> { id, base }
//   POST   /_control/sessions/:id/script     body: one script entry or a list
//   DELETE /_control/sessions/:id/script     forgets the scripted replies still queued
//   POST   /_control/sessions/:id/release    body { hold }: answers the requests held
//                                            under that name -> { released }
//   GET    /_control/sessions/:id/requests   -> what the session recorded
//   DELETE /_control/sessions/:id/requests   forgets it
//   GET    /_control/sessions/:id/data       -> the session's data (seed + stored)
//   PATCH  /_control/sessions/:id/data       body: an object whose members replace the
//                                            data's members of the same name
//   DELETE /_control/sessions/:id/timers/:timer  the timer as a person deletes it on
//                                            the service: its later actions get 404; it
//                                            is listed in stored.deletedTimers
//   GET    /_control/sessions/:id/settle     -> { open }: answers once no connection of
//                                            a named client is open (at most ~5 s)
//   POST   /_control/sessions/:id/emit       body { event, data }: a socket event
//                                            (without "data" the array holds the name only)
//   POST   /_control/sessions/:id/socket     body { pingInterval, pingTimeout }: the
//                                            session's own socket server -> { url }
//   GET    /_control/sessions/:id/socket     -> { connections, frames, listening }
//   POST   /_control/sessions/:id/socket/stop   body { mode: "close" | "silent" }
//   POST   /_control/sessions/:id/socket/start  listens again on the same port
//   POST   /_control/sessions/:id/socket/send   body { text }: one raw frame to each
//                                            open connection -> { sent }
// The socket servers are described in sockets.js.
// Script entries are described in sessions.js.

const sessions = require('./sessions');
const sockets = require('./sockets');
const { json, error } = require('./reply');

function handle(ctx, service) {
  const { req, res } = ctx;
  const parts = ctx.path.split('/').filter(Boolean); // ['_control', 'sessions', id, what]
  if (parts[1] !== 'sessions')
    return error(res, 404, 'Not Found', 'unknown control path');
  if (parts.length === 2 && req.method === 'POST') {
    const session = sessions.create();
    return json(res, 200, { id: session.id, base: `${service.baseUrl}/s/${session.id}` });
  }
  const session = sessions.get(parts[2]);
  if (!session)
    return error(res, 404, 'Not Found', 'unknown session');
  if (parts[3] === 'socket')
    return handleSocket(ctx, service, session, parts[4] || '');
  const what = `${req.method} ${parts[3] || ''}`;
  switch (what) {
  case 'POST script':
    for (const entry of [].concat(ctx.json || []))
      sessions.addScript(session, entry);
    return json(res, 200, { scripts: session.scripts.length });
  case 'DELETE script':
    session.scripts.length = 0;
    return json(res, 200, {});
  case 'POST release':
    if (!ctx.json || typeof ctx.json.hold !== 'string')
      return error(res, 400, 'Bad Request', 'name the hold: { "hold": "..." }');
    return json(res, 200, { released: sessions.release(session, ctx.json.hold) });
  case 'GET requests':
    return json(res, 200, session.requests);
  case 'DELETE requests':
    session.requests.length = 0;
    return json(res, 200, {});
  case 'GET data':
    return json(res, 200, session.data);
  case 'PATCH data':
    if (!ctx.json || typeof ctx.json !== 'object' || Array.isArray(ctx.json))
      return error(res, 400, 'Bad Request', 'the patch must be a JSON object');
    Object.assign(session.data, ctx.json);
    return json(res, 200, {});
  case 'DELETE timers': {
    const stored = session.data.stored || {};
    const timer = (stored.timers || {})[parts[4]];
    if (!timer)
      return error(res, 404, 'Not Found', 'unknown timer');
    delete stored.timers[parts[4]];
    stored.deletedTimers = [...(stored.deletedTimers || []), timer];
    return json(res, 200, {});
  }
  case 'GET settle':
    return settle(session, res, Date.now() + 5000);
  case 'POST emit': {
    const body = ctx.json || {};
    sockets.emitEvent(service, session, body.event, body.data, 'data' in body);
    return json(res, 200, {});
  }
  default:
    return error(res, 404, 'Not Found', 'unknown control request');
  }
}

// Waits until every connection of the session's named clients has closed:
// a client killed with a request on the wire has then had it read (what
// arrived before its close), answered and recorded. Checked after the I/O of
// the current loop turn; { open } is what is still open at the deadline.
function settle(session, res, deadline) {
  setImmediate(() => {
    const open = session.clientSockets.size;
    if (open === 0 || Date.now() >= deadline)
      return json(res, 200, { open });
    return setTimeout(() => settle(session, res, deadline), 10);
  });
}

// The session's own socket server.
async function socketRequest(ctx, service, session, action) {
  const { req, res } = ctx;
  const body = ctx.json || {};
  const what = `${req.method} ${action}`;
  if (what === 'POST ') {
    const server = await sockets.sessionSocket(session, service.tls, body);
    return json(res, 200, { url: `https://127.0.0.1:${server.port}` });
  }
  const server = session.socketServer;
  if (!server)
    return error(res, 404, 'Not Found', 'the session has no socket server');
  switch (what) {
  case 'GET ':
    return json(res, 200, { ...server.record, listening: server.listening });
  case 'POST stop':
    server.stop(body.mode);
    return json(res, 200, {});
  case 'POST start':
    await server.start();
    return json(res, 200, {});
  case 'POST send':
    return json(res, 200, { sent: server.sendRaw(String(body.text)) });
  default:
    return error(res, 404, 'Not Found', 'unknown socket request');
  }
}

function handleSocket(ctx, service, session, action) {
  socketRequest(ctx, service, session, action).catch((e) => {
    console.error(e);
    if (!ctx.res.headersSent)
      error(ctx.res, 500, 'Internal Server Error', String(e));
  });
}

module.exports = { handle };
