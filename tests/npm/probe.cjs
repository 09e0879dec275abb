// The package required as a CommonJS module, checked (cases.js), the outcome printed as JSON.
"use strict";
const textdice = require("textdice");
const { checkPackage } = require("./cases.cjs");
const recorded = require("./recorded.json");

console.log(JSON.stringify(checkPackage(textdice, recorded)));
