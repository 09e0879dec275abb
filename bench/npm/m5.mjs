import createEngine from "/tmp/pk/engine.js";
import { dice } from "@2toad/d20";
const e = await createEngine();
const seed = e._textdice_seed, none = e._textdice_no_seed, cap = e._textdice_kind_caption_length;
const texts = Array.from({length: 100000}, (_, i) => "あいうえおかきくけこ".slice(i % 5) + i.toString(36) + "xyzab");
function m(f) { let s=0; const t0=process.hrtime.bigint(); for (const t of texts) s+=f(t); const dt=Number(process.hrtime.bigint()-t0)/1e9; if (Number.isNaN(s)) throw 0; return texts.length/dt; }
const c = {
 empty_call: t => none(),
 seed_const: t => seed(7, 97, 98, 99, 100, 101),
 seed_short: t => seed(3, 97, 98, 99, 100, 101),
};
const r = Object.fromEntries(Object.keys(c).map(k => [k, []])); const dd=[];
for (let i = 0; i < 15; i++) { const d = m(t => dice("20d6", t)[19]); dd.push(d); for (const k in c) r[k].push(m(c[k]) / d); }
const med = a => a.sort((x,y)=>x-y)[a.length>>1];
console.log(process.execArgv.join(" "), Object.keys(c).map(k => `${k} ${med(r[k]).toFixed(2)}`).join(" "), "d20", Math.round(med(dd)));
