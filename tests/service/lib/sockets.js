'use strict';
// The realtime socket: socket.io servers started with allowEIO3, since the
// client speaks the older Engine.IO heartbeat (it sends "2", the server
// answers "3").
//
// The shared server on the main port serves the demo. A test asks for a
// server of its own (one per session, on a port of its own, with the ping
// intervals it wants): it records every connection (the raw request URL)
// and every text frame that arrived, exactly as sent, and can be stopped
// and started again on the same port.
//
// Stopping: mode "close" (default) closes the open connections and refuses
// new ones, as a server going down does; mode "silent" refuses new
// connections and lets the open ones hang without answering anything, as a
// lost network path does.

const https = require('https');
const { Server } = require('socket.io');

// Records the connections and incoming text frames of io into record.
function recordTraffic(io, record) {
  io.engine.on('connection', (conn) => {
    const index = record.connections.length;
    record.connections.push({ url: conn.request.url, at: Date.now() });
    const ws = conn.transport && conn.transport.socket;
    if (ws && typeof ws.on === 'function') {
      ws.on('message', (data, isBinary) => {
        if (!isBinary)
          record.frames.push({ connection: index, text: data.toString('utf8'), at: Date.now() });
      });
    }
  });
}

// Emits event to every socket of io; without data the event array holds
// the name alone.
function emitTo(target, event, data, hasData) {
  if (hasData)
    target.emit(event, data);
  else
    target.emit(event);
}

class SessionSocket {
  constructor(tls, options) {
    this.record = { connections: [], frames: [] };
    this.tlsSockets = new Set();
    this.silenced = new Set();
    this.server = https.createServer(tls);
    this.server.on('secureConnection', (s) => {
      this.tlsSockets.add(s);
      s.on('close', () => this.tlsSockets.delete(s));
    });
    this.io = new Server(this.server, {
      allowEIO3: true,
      pingInterval: options.pingInterval || 25000,
      pingTimeout: options.pingTimeout || 20000,
    });
    recordTraffic(this.io, this.record);
    this.port = 0;
  }

  listen() {
    return new Promise((resolve, reject) => {
      this.server.once('error', reject);
      this.server.listen(this.port, '127.0.0.1', () => {
        this.server.off('error', reject);
        this.port = this.server.address().port;
        resolve(this.port);
      });
    });
  }

  get listening() {
    return this.server.listening;
  }

  stop(mode) {
    if (this.server.listening)
      this.server.close();
    if (mode === 'silent') {
      // Nothing is read any more, so no ping is answered, and nothing
      // written leaves (not even the close of the server's own time-out).
      for (const s of this.tlsSockets) {
        s.pause();
        s.cork();
        this.silenced.add(s);
      }
    } else {
      this.io.disconnectSockets(true);
    }
  }

  async start() {
    for (const s of this.silenced)
      s.destroy();
    this.silenced.clear();
    if (!this.server.listening)
      await this.listen();
  }

  // Sends text as one raw frame on every open connection.
  sendRaw(text) {
    let sent = 0;
    for (const conn of Object.values(this.io.engine.clients)) {
      const ws = conn.transport && conn.transport.socket;
      if (ws && typeof ws.send === 'function') {
        ws.send(text);
        ++sent;
      }
    }
    return sent;
  }
}

// The session's own socket server, created on first use.
async function sessionSocket(session, tls, options = {}) {
  if (!session.socketServer) {
    session.socketServer = new SessionSocket(tls, options);
    await session.socketServer.listen();
  }
  return session.socketServer;
}

function attachShared(httpsServer) {
  const io = new Server(httpsServer, { allowEIO3: true });
  io.on('connection', (socket) => {
    const id = socket.handshake.query.session || 'default';
    socket.join(id);
  });
  return io;
}

// An event to the session's sockets: those on the shared server and those
// on its own server.
function emitEvent(service, session, event, data, hasData) {
  emitTo(service.io.to(session.id), event, data, hasData);
  if (session.socketServer)
    emitTo(session.socketServer.io, event, data, hasData);
}

module.exports = { attachShared, sessionSocket, emitEvent };
