'use strict';
// The control endpoint for tests, below "/_control":
//   POST   /_control/sessions                -> { id, base }
//   POST   /_control/sessions/:id/script     body: one script entry or a list
//   GET    /_control/sessions/:id/requests   -> what the session recorded
//   DELETE /_control/sessions/:id/requests   forgets it
//   GET    /_control/sessions/:id/data       -> the session's data (seed + stored)
//   POST   /_control/sessions/:id/emit       body { event, data }: a socket event
// Script entries are described in sessions.js.

const sessions = require('./sessions');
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
  const what = `${req.method} ${parts[3] || ''}`;
  switch (what) {
  case 'POST script':
    for (const entry of [].concat(ctx.json || []))
      sessions.addScript(session, entry);
    return json(res, 200, { scripts: session.scripts.length });
  case 'GET requests':
    return json(res, 200, session.requests);
  case 'DELETE requests':
    session.requests.length = 0;
    return json(res, 200, {});
  case 'GET data':
    return json(res, 200, session.data);
  case 'POST emit':
    service.io.to(session.id).emit(ctx.json.event, ctx.json.data);
    return json(res, 200, {});
  default:
    return error(res, 404, 'Not Found', 'unknown control request');
  }
}

module.exports = { handle };
