'use strict';
// The one files route for all media: fixtures made with the ffmpeg program
// when the service starts, and the files clients uploaded as comment
// attachments, both served with byte ranges.
//
//   GET <base>/files/<fixture>            picture.png (320x200), clip.mp4 (2 s
//                                         H.264/AAC, 320x240), voice.ogg (2 s
//                                         Opus), clip-thumb.png (320x240),
//                                         corrupt.mp4 (bytes that no decoder
//                                         takes)
//   GET <base>/files/u/<id>/<name>        the uploaded file <id>
//   GET <base>/files/u/<id>/thumb.png     its picture: the image itself (PNG
//                                         or JPEG), or
//                                         clip-thumb.png for any other file
//   GET <base>/files/g/<id>/<name>        the file uploaded to the gallery as
//                                         entry <id> (lib/gallery.js)
//
// <base> is the session's REST base, so a test reads what was fetched in
// its own session's request record.

const { execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');

const { error } = require('./reply');

const fixtures = new Map(); // name -> { data: Buffer, type }

const FFMPEG = '/usr/bin/ffmpeg';

function ffmpeg(args) {
  execFileSync(FFMPEG, ['-v', 'error', '-y', ...args], { stdio: ['ignore', 'ignore', 'inherit'] });
}

const TYPES = { png: 'image/png', mp4: 'video/mp4', ogg: 'audio/ogg' };

// Makes the fixtures in dir (once per start) and loads them.
function prepare(dir) {
  fs.mkdirSync(dir, { recursive: true });
  const at = (name) => path.join(dir, name);
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc=s=320x200:d=1', '-frames:v', '1', at('picture.png')]);
  ffmpeg(['-f', 'lavfi', '-i', 'testsrc=s=320x240:r=25:d=2', '-f', 'lavfi', '-i',
          'sine=frequency=440:duration=2', '-c:v', 'libx264', '-pix_fmt', 'yuv420p', '-g', '5',
          '-c:a', 'aac', '-shortest', '-movflags', '+faststart', at('clip.mp4')]);
  ffmpeg(['-i', at('clip.mp4'), '-frames:v', '1', at('clip-thumb.png')]);
  ffmpeg(['-f', 'lavfi', '-i', 'sine=frequency=330:duration=2', '-c:a', 'libopus', '-b:a', '32k',
          at('voice.ogg')]);
  // Starts like an MP4 and then holds nothing a decoder can read.
  const junk = Buffer.alloc(64 * 1024);
  for (let i = 0; i < junk.length; ++i)
    junk[i] = (i * 7919 + 13) & 0xff;
  Buffer.from('\0\0\0\x18ftypmp42', 'binary').copy(junk);
  fs.writeFileSync(at('corrupt.mp4'), junk);
  for (const name of ['picture.png', 'clip.mp4', 'clip-thumb.png', 'voice.ogg', 'corrupt.mp4'])
    fixtures.set(name, { data: fs.readFileSync(at(name)), type: TYPES[name.split('.').pop()] });
}

// The width and height of a PNG, or null.
function pngSize(data) {
  if (data.length < 24 || data.toString('latin1', 1, 4) !== 'PNG')
    return null;
  return { w: data.readUInt32BE(16), h: data.readUInt32BE(20) };
}

// The width and height of a JPEG (its first frame header), or null.
function jpegSize(data) {
  if (data.length < 4 || data[0] !== 0xff || data[1] !== 0xd8)
    return null;
  let at = 2;
  while (at + 9 < data.length && data[at] === 0xff) {
    const marker = data[at + 1];
    const length = data.readUInt16BE(at + 2);
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker))
      return { w: data.readUInt16BE(at + 7), h: data.readUInt16BE(at + 5) };
    at += 2 + length;
  }
  return null;
}

// The size of a PNG or JPEG picture, or null.
function pictureSize(data) {
  return pngSize(data) || jpegSize(data);
}

function fixtureSize(name) {
  return pngSize(fixtures.get(name).data);
}

// Sends data whole, or the part a "Range: bytes=a-b" header asks for.
function sendRanged(ctx, data, type) {
  const headers = { 'Content-Type': type, 'Accept-Ranges': 'bytes' };
  const range = /^bytes=(\d*)-(\d*)$/.exec(ctx.req.headers.range || '');
  if (!ctx.req.headers.range) {
    ctx.res.writeHead(200, { ...headers, 'Content-Length': data.length });
    return ctx.res.end(data);
  }
  let start = range && range[1] !== '' ? parseInt(range[1], 10) : NaN;
  let end = range && range[2] !== '' ? parseInt(range[2], 10) : data.length - 1;
  if (range && range[1] === '' && range[2] !== '') { // the last N bytes
    start = Math.max(0, data.length - parseInt(range[2], 10));
    end = data.length - 1;
  }
  end = Math.min(end, data.length - 1);
  if (!range || Number.isNaN(start) || start > end) {
    ctx.res.writeHead(416, { 'Content-Range': `bytes */${data.length}` });
    return ctx.res.end();
  }
  const part = data.subarray(start, end + 1);
  ctx.res.writeHead(206, {
    ...headers, 'Content-Length': part.length,
    'Content-Range': `bytes ${start}-${end}/${data.length}`,
  });
  return ctx.res.end(part);
}

function fixture(ctx) {
  const file = fixtures.get(ctx.params.name);
  if (!file)
    return error(ctx.res, 404, 'Not Found', `No file ${ctx.params.name}.`);
  return sendRanged(ctx, file.data, file.type);
}

// The uploaded part of file id <id>, or null.
function uploaded(session, id) {
  for (const upload of session.data.stored.commentUploads || []) {
    const part = upload.find((p) => p.fileId === id);
    if (part)
      return part;
  }
  return null;
}

function uploadedFile(ctx) {
  const part = uploaded(ctx.session, parseInt(ctx.params.id, 10));
  if (!part)
    return error(ctx.res, 404, 'Not Found', `No file ${ctx.params.id}.`);
  const data = Buffer.from(part.dataBase64, 'base64');
  const type = (part.headers['content-type'] || 'application/octet-stream').split(';')[0];
  if (ctx.params.name === 'thumb.png' && part.filename !== 'thumb.png') {
    if (pngSize(data))
      return sendRanged(ctx, data, 'image/png');
    if (jpegSize(data))
      return sendRanged(ctx, data, 'image/jpeg');
    return sendRanged(ctx, fixtures.get('clip-thumb.png').data, 'image/png');
  }
  return sendRanged(ctx, data, type);
}

// The picture or video uploaded as gallery entry <id>.
function galleryFile(ctx) {
  const data = ctx.session.data;
  const screen = data.drawScreens.find((s) => String(s.id) === ctx.params.id);
  const upload = screen && (data.stored.uploads || [])[screen.upload];
  const img = upload && upload.find((p) => p.name === 'img');
  if (!img)
    return error(ctx.res, 404, 'Not Found', `No gallery file ${ctx.params.id}.`);
  const type = ((img.headers || {})['content-type'] || 'application/octet-stream').split(';')[0];
  return sendRanged(ctx, Buffer.from(img.dataBase64, 'base64'), type);
}

// The session's base as the client reached it.
function baseOf(ctx) {
  return `https://${ctx.req.headers.host}/s/${ctx.session.id}`;
}

const routes = [
  ['GET', '/files/:name', fixture],
  ['GET', '/files/u/:id/:name', uploadedFile],
  ['GET', '/files/g/:id/:name', galleryFile],
];

module.exports = { routes, prepare, pngSize, pictureSize, fixtureSize, baseOf };
