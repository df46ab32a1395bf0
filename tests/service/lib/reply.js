'use strict';
// Reply helpers shared by the routes.

// Sends a JSON reply with the headers every successful reply of the service
// carries.
function json(res, status, value, headers = {}) {
  const body = Buffer.from(JSON.stringify(value));
  res.writeHead(status, {
    'Content-Type': 'application/json; charset=UTF-8',
    'Content-Length': body.length,
    ...(status < 400 ? { 'Company-Current-Date': new Date().toISOString() } : {}),
    ...headers,
  });
  res.end(body);
}

// The service's error body.
function error(res, status, name, message, code = 0) {
  json(res, status, { name, message, code, status });
}

// One page of rows, with the paging headers the service sends. Reads
// "page" (1-based) and "per-page" from the query. With a key the page is
// the member of that name of the reply object, else the reply itself.
function paged(res, query, rows, defaultPerPage = 20, key = null) {
  const perPage = Math.max(1, parseInt(query.get('per-page'), 10) || defaultPerPage);
  const pageCount = Math.ceil(rows.length / perPage);
  const page = Math.max(1, parseInt(query.get('page'), 10) || 1);
  const slice = rows.slice((page - 1) * perPage, page * perPage);
  json(res, 200, key ? { [key]: slice } : slice, {
    'X-Pagination-Total-Count': String(rows.length),
    'X-Pagination-Page-Count': String(pageCount),
    'X-Pagination-Current-Page': String(page),
    'X-Pagination-Per-Page': String(perPage),
  });
}

module.exports = { json, error, paged };
