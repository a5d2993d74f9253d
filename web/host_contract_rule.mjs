// An eslint rule of our own (eslint.config.mjs): the host bridge's contract,
// src/bridge.js's typedefs, against the C++ side's calls and against the
// hosts the page makes.
import fs from 'node:fs';

// The names the C++ side reaches on the page: Module.vorlanHost's in the
// game's and the studio's EM_JS functions, Module.studio* in the studio's.
function cppCalls() {
  const read = (rel) => fs.readFileSync(new URL(rel, import.meta.url), 'utf8');
  const host = fs
    .readdirSync(new URL('host/', import.meta.url))
    .filter((f) => f.endsWith('.cpp'))
    .map((f) => read('host/' + f));
  const found = (texts, re) => new Set(texts.flatMap((t) => [...t.matchAll(re)].map((m) => m[1])));
  return {
    host: found([...host, read('main_web.cpp')], /Module\.vorlanHost\.(\w+)/g),
    studio: found([read('studio/studio_main.cpp')], /Module\.(studio\w+)/g),
  };
}

// The typedefs of the contract and their properties, from bridge.js.
function contractTypes() {
  const text = fs.readFileSync(new URL('src/bridge.js', import.meta.url), 'utf8');
  const types = new Map();
  for (const c of text.match(/\/\*\*[\s\S]*?\*\//g)) {
    const type = /@typedef \{object\} (\w+)/.exec(c);
    if (type)
      types.set(type[1], new Set([...c.matchAll(/@property \{.*\} (\w+)/g)].map((m) => m[1])));
  }
  const host = new Set([...types.get('DiskHost'), ...types.get('ConsoleHost')]);
  return {
    DiskHost: types.get('DiskHost'),
    VorlanHost: host,
    StudioModule: types.get('StudioModule'),
  };
}

// bridge.js's typedefs are the contract: every name the C++ side calls is a
// property of DiskHost or ConsoleHost (Module.studio* of StudioModule), and
// every property there is one the C++ side calls; a host the page makes
// (an object literal typed VorlanHost or DiskHost) has every property of
// its type.
export const hostContract = {
  meta: { type: 'problem', schema: [] },
  create(context) {
    const types = contractTypes();
    const source = context.sourceCode;
    return {
      Program(node) {
        if (!context.filename.endsWith('bridge.js')) return;
        const calls = cppCalls();
        const studio = new Set([...types.StudioModule].filter((n) => /^studio/.test(n)));
        const check = (used, typed, what) => {
          for (const n of used)
            if (!typed.has(n))
              context.report({
                node,
                message: `${what}.${n}: called by the C++ side, not in the contract`,
              });
          for (const n of typed)
            if (!used.has(n))
              context.report({ node, message: `${what}.${n}: in the contract, called by no C++` });
        };
        check(calls.host, types.VorlanHost, 'vorlanHost');
        check(calls.studio, studio, 'Module');
      },
      ObjectExpression(node) {
        // The comment before the statement that makes it.
        const parentComments = [node, node.parent, node.parent && node.parent.parent]
          .filter(Boolean)
          .flatMap((n) => source.getCommentsBefore(n));
        const typed = parentComments
          .map((c) => /@type \{(VorlanHost|DiskHost)\}/.exec(c.value))
          .find(Boolean);
        if (!typed) return;
        const keys = new Set(node.properties.map((p) => p.key && (p.key.name || p.key.value)));
        for (const n of types[typed[1]])
          if (!keys.has(n))
            context.report({ node, message: `${typed[1]}.${n}: missing from this host` });
      },
    };
  },
};
