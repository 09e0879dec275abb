// The package imported as an ES module, checked (cases.js), the outcome printed as JSON.
import { readFileSync } from "node:fs";
import * as textdice from "textdice";
import { checkPackage } from "./cases.mjs";

const recorded = JSON.parse(readFileSync(new URL("./recorded.json", import.meta.url), "utf8"));
console.log(JSON.stringify(checkPackage(textdice, recorded)));
