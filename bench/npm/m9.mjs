import createEngine from "/tmp/pf/engine.js";
import { dice } from "@2toad/d20";
const engine = await createEngine();
const wasmSeed = engine._textdice_seed;
const kinds = Object.freeze(["1D6","2D6","1D10"]);
const kindIndex = new Map(kinds.map((k, i) => [k, i]));
const kindObj = Object.assign(Object.create(null), {"1D6":0,"2D6":1,"1D10":2});
const N = 991 * 3;
const fresh = new Array(N).fill(null).map((_, i) => ({ results: Array.from({length:20}, (_, j) => (i+j)%6+1), line: "x".repeat(59) }));
const frozen = fresh.map((a, i) => Object.freeze({ kind: kinds[i % 3], seed: (i/3|0) - 495, results: Object.freeze(a.results.slice()), line: a.line }));
const seedOf = (text) => wasmSeed(text.length, text.charCodeAt(0), text.charCodeAt(1), text.charCodeAt(2), text.charCodeAt(3), text.charCodeAt(4));
function A(text, kind) { if (typeof text !== "string") throw 0; const index = kindIndex.get(kind); if (index === undefined) throw 1; const seed = seedOf(text); if (seed === -496) return null; const a = fresh[(seed + 495) * 3 + index]; return { kind, seed, results: a.results.slice(), line: a.line }; }
function B(text, kind) { if (typeof text !== "string") throw 0; const index = kinds.indexOf(kind); if (index < 0) throw 1; const seed = seedOf(text); if (seed === -496) return null; const a = fresh[(seed + 495) * 3 + index]; return { kind, seed, results: a.results.slice(), line: a.line }; }
function C(text, kind) { if (typeof text !== "string") throw 0; const index = kinds.indexOf(kind); if (index < 0) throw 1; const seed = seedOf(text); if (seed === -496) return null; return frozen[(seed + 495) * 3 + index]; }
function D(text, kind) { if (typeof text !== "string") throw 0; const index = kindObj[kind]; if (index === undefined) throw 1; const seed = seedOf(text); if (seed === -496) return null; const a = fresh[(seed + 495) * 3 + index]; return { kind, seed, results: a.results.slice(), line: a.line }; }
function E(text, kind) { if (typeof text !== "string") throw 0; const index = kindIndex.get(kind); if (index === undefined) throw 1; const seed = seedOf(text); if (seed === -496) return null; return frozen[(seed + 495) * 3 + index]; }
const texts = Array.from({length: 100000}, (_, i) => "あいうえおかきくけこ".slice(i % 5) + i.toString(36) + "xyzab");
function m(f) { let s=0; const t0=process.hrtime.bigint(); for (const t of texts) s+=f(t); const dt=Number(process.hrtime.bigint()-t0)/1e9; if (Number.isNaN(s)) throw 0; return texts.length/dt; }
const c = { A: t => A(t, "1D6").results[19], B: t => B(t, "1D6").results[19], C: t => C(t, "1D6").results[19], D: t => D(t, "1D6").results[19], E: t => E(t, "1D6").results[19], seed: t => seedOf(t) };
const r = Object.fromEntries(Object.keys(c).map(k => [k, []]));
for (let i = 0; i < 25; i++) { const d = m(t => dice("20d6", t)[19]); for (const k in c) r[k].push(m(c[k]) / d); }
const med = a => a.sort((x,y)=>x-y)[a.length>>1];
console.log(Object.keys(c).map(k => `${k} ${med(r[k]).toFixed(2)}`).join("  "));
