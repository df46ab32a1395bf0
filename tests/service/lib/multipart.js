'use strict';
// A small reader of multipart/form-data bodies.

// The parts of body, each { headers: {lower-case name: value}, name,
// filename, data: Buffer }, or null when the content type carries no
// boundary or the body does not follow it.
function parse(contentType, body) {
  const m = /boundary=(?:"([^"]+)"|([^;]+))/i.exec(contentType || '');
  if (!m)
    return null;
  const delimiter = Buffer.from(`--${m[1] || m[2]}`);
  const parts = [];
  let at = body.indexOf(delimiter);
  if (at < 0)
    return null;
  for (;;) {
    at += delimiter.length;
    if (body.subarray(at, at + 2).toString() === '--')
      return parts;
    at += 2; // CRLF after the delimiter
    const next = body.indexOf(delimiter, at);
    if (next < 0)
      return null;
    const part = body.subarray(at, next - 2); // the CRLF before the delimiter
    const split = part.indexOf('\r\n\r\n');
    if (split < 0)
      return null;
    const headers = {};
    for (const line of part.subarray(0, split).toString('utf8').split('\r\n')) {
      const colon = line.indexOf(':');
      headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
    }
    const disposition = headers['content-disposition'] || '';
    const name = /\bname="([^"]*)"/.exec(disposition);
    const filename = /\bfilename="([^"]*)"/.exec(disposition);
    parts.push({
      headers, name: name ? name[1] : null, filename: filename ? filename[1] : null,
      data: part.subarray(split + 4),
    });
    at = next;
  }
}

module.exports = { parse };
