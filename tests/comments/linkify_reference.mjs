// node linkify_reference.mjs <module> <cases.json>
// Prints, as one JSON array, what the program's script module makes of each
// case's input under Node, with the program's scheme repair applied.
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';

const [modulePath, casesPath] = process.argv.slice(2);
const { linkify } = await import(pathToFileURL(modulePath).href);
const cases = JSON.parse(readFileSync(casesPath, 'utf8'));
const out = cases.map((c) => linkify(c.input).replace(/(https?:)(<a href=")/g, '$2$1'));
process.stdout.write(JSON.stringify(out));
