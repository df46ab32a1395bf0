'use strict';
// Plays one scripted reply: a status with a JSON, text or binary body, after
// a delay, dripped in pieces, or a dropped connection. A reply with `token`
// is given only to requests whose query carries that access_token (others
// get 401), as the service's file addresses do.

function bodyOf(entry) {
  if (entry.fillBytes !== undefined)
    return { body: Buffer.alloc(entry.fillBytes, 0x41), type: 'application/octet-stream' };
  if (entry.bodyBase64 !== undefined)
    return { body: Buffer.from(entry.bodyBase64, 'base64'), type: 'application/octet-stream' };
  if (entry.body !== undefined)
    return { body: Buffer.from(String(entry.body)), type: 'text/html; charset=UTF-8' };
  if (entry.json !== undefined)
    return { body: Buffer.from(JSON.stringify(entry.json)), type: 'application/json; charset=UTF-8' };
  return { body: Buffer.alloc(0), type: 'application/json; charset=UTF-8' };
}

function send(res, entry) {
  const { body, type } = bodyOf(entry);
  res.writeHead(entry.status || 200, {
    'Content-Type': type, 'Content-Length': body.length, ...(entry.headers || {}),
  });
  const drip = entry.drip;
  if (!drip || !(drip.chunks > 1)) {
    res.end(body);
    return;
  }
  const size = Math.ceil(body.length / drip.chunks);
  let offset = 0;
  const next = () => {
    if (res.destroyed)
      return;
    const piece = body.subarray(offset, offset + size);
    offset += size;
    if (offset >= body.length) {
      res.end(piece);
      return;
    }
    res.write(piece);
    setTimeout(next, drip.intervalMs || 1000);
  };
  next();
}

function play(req, res, entry) {
  if (entry.token !== undefined) {
    const query = new URL(req.url, 'https://127.0.0.1').searchParams;
    if (query.get('access_token') !== entry.token) {
      send(res, { status: 401, json: { name: 'Unauthorized', message: 'Wrong token.' } });
      return;
    }
  }
  const run = () => {
    if (entry.drop) {
      req.socket.destroy();
      return;
    }
    send(res, entry);
  };
  if (!(entry.delayMs > 0)) {
    run();
    return;
  }
  const timer = setTimeout(run, entry.delayMs);
  res.on('close', () => clearTimeout(timer));
}

module.exports = { play };
