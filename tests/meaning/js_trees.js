// Compares the syntax trees of the scripts in each file before and after a
// compaction, under acorn, positions aside.
//   node js_trees.js ACORN-DIR PAIRS
// PAIRS holds one file a line: the original, the compacted copy, the name to
// show and its kind (js: the file is a script; html: its <script> elements
// are), tab-separated. A script that acorn cannot parse before is passed
// over. Prints one line per file that differs ("DIFF<tab>cause<tab>shown
// <tab>what"), then "FILES<tab>checked<tab>skipped" (skipped: nothing that
// parses before).
'use strict';
const fs = require('fs');
const path = require('path');
const acorn = require(path.join(process.argv[2], 'node_modules', 'acorn'));

// The scripts of a page: the text of each <script> element whose type, if
// any, names JavaScript.
function pageScripts(text) {
  const scripts = [];
  const re = /<script\b([^>]*)>([\s\S]*?)<\/script\s*>/gi;
  for (let m; (m = re.exec(text));) {
    const type = /\btype\s*=\s*["']?([^"'\s>]+)/i.exec(m[1]);
    if (type && !/^(text|application)\/(java|ecma)script$|^module$/i.test(type[1])) continue;
    if (/\bsrc\s*=/i.test(m[1]) && !m[2].trim()) continue;
    scripts.push(m[2]);
  }
  return scripts;
}

function parse(text) {
  for (const sourceType of ['module', 'script']) {
    try {
      return acorn.parse(text, {ecmaVersion: 'latest', sourceType, allowHashBang: true,
                                allowReturnOutsideFunction: true});
    } catch (e) {
      if (sourceType === 'script') throw e;
    }
  }
}

// The tree as JSON without positions, and without the source text of
// literals (their values stay); a template's raw text with its line ends
// read as JavaScript reads them.
function shape(tree) {
  return JSON.stringify(tree, (key, value) => {
    if (key === 'start' || key === 'end' || key === 'loc' || key === 'range') return undefined;
    if (key === 'raw' && typeof value === 'string') return undefined;
    if (typeof value === 'bigint') return value.toString() + 'n';
    if (value instanceof RegExp) return value.toString();
    return value;
  });
}

// The first place where two shapes part, with some text around it.
function firstDifference(a, b) {
  let i = 0;
  while (i < a.length && a[i] === b[i]) ++i;
  const from = Math.max(0, i - 60);
  return `'...${a.slice(from, i + 40)}' became '...${b.slice(from, i + 40)}'`;
}

function cause(a, b) {
  let i = 0;
  while (i < a.length && a[i] === b[i]) ++i;
  const before = a.slice(Math.max(0, i - 400), i);
  const node = before.lastIndexOf('"type":"');
  const type = node < 0 ? '' : before.slice(node + 8, before.indexOf('"', node + 8));
  return type === 'TemplateElement' ? 'template literal' : type === 'Literal' ? 'string' : 'other';
}

let checked = 0, skipped = 0;
for (const row of fs.readFileSync(process.argv[3], 'latin1').split('\n')) {
  if (!row) continue;
  const [before, after, shown, kind] = row.split('\t');
  const read = (f) => fs.readFileSync(f, 'utf8');
  const wantScripts = kind === 'js' ? [read(before)] : pageScripts(read(before));
  const gotScripts = kind === 'js' ? [read(after)] : pageScripts(read(after));
  if (wantScripts.length !== gotScripts.length) {
    checked++;
    console.log(`DIFF\tother\t${shown}\t${wantScripts.length} scripts became ${gotScripts.length}`);
    continue;
  }
  let any = false, diff = null;
  for (let i = 0; i < wantScripts.length && !diff; ++i) {
    let want;
    try {
      want = shape(parse(wantScripts[i]));
    } catch (e) {
      continue;
    }
    any = true;
    let got;
    try {
      got = shape(parse(gotScripts[i]));
    } catch (e) {
      diff = `no longer parses\t${shown}\tscript ${i + 1}: ${e.message}`;
      break;
    }
    if (got !== want)
      diff = `${cause(want, got)}\t${shown}\tscript ${i + 1}: ${firstDifference(want, got)}`;
  }
  if (!any) {
    skipped++;
    continue;
  }
  checked++;
  if (diff) console.log(`DIFF\t${diff}`);
}
console.log(`FILES\t${checked}\t${skipped}`);
