// SPDX-License-Identifier: MIT
// The paths of the programs temp and template of this machine's platform package, for test
// suites that do not take them from node_modules/.bin:
//   const { template } = require("temp-template");
"use strict";
const path = require("node:path");
const platforms = require("./platforms.json");

const programs = ["temp", "template"];

function programPath(program) {
  if (!programs.includes(program)) {
    throw new Error(`temp-template has no program ${program}, only ${programs.join(", ")}`);
  }
  const here = `${process.platform}-${process.arch}`;
  const name = platforms[here];
  if (!name) {
    throw new Error(`temp-template: no programs for ${here}; there are programs for ` +
      Object.keys(platforms).join(", "));
  }
  let folder;
  try {
    folder = path.dirname(require.resolve(`${name}/package.json`));
  } catch {
    throw new Error(`temp-template: the package ${name} for ${here} is not installed ` +
      "(optional dependencies left out?)");
  }
  return path.join(folder, "bin", program + (process.platform === "win32" ? ".exe" : ""));
}

module.exports = {
  path: programPath,
  get temp() { return programPath("temp"); },
  get template() { return programPath("template"); },
};
