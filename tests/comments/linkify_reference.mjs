// node linkify_reference.mjs <module> <cases.json>
// Prints, as one JSON array, what the program's script module makes of each
// case's input under Node, linked between NUL characters and with the
// scheme repair, as the program does.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [modulePath, casesPath] = process.argv.slice(2);
const { linkify } = await import(pathToFileURL(modulePath).href);
const cases = JSON.parse(readFileSync(casesPath, 'utf8'));
const out = cases.map((c) =>
  c.input.split('\0').map(linkify).join('\0').replace(/(https?:)(<a href=")/g, '$2$1'));
process.stdout.write(JSON.stringify(out));
