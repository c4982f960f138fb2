// SPDX-License-Identifier: MIT
// The main package's module as a suite uses it, from the folder npm installed into
// (INSTALL_DIR), whose platform package is PLATFORM_PACKAGE; EXPECTED_PACKAGES, the platform
// packages that the table of targets has (space-separated).
"use strict";
const test = require("node:test");
const assert = require("node:assert");
const { spawnSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { createRequire } = require("node:module");

const installed = process.env.INSTALL_DIR;
const platformPackage = process.env.PLATFORM_PACKAGE;
const requireThere = createRequire(path.join(installed, "package.json"));
const programs = requireThere("temp-template");

for (const [program, text] of [["temp", "  "], ["template", "success"]]) {
  test(`${program}: the path is the platform package's program, as is node_modules/.bin's`, () => {
    const expected = path.join(installed, "node_modules", platformPackage, "bin", program);
    assert.strictEqual(programs[program], expected);
    assert.strictEqual(programs.path(program), expected);
    assert.strictEqual(fs.realpathSync(path.join(installed, "node_modules", ".bin", program)),
      fs.realpathSync(expected));
    const run = spawnSync(programs[program], { stdio: ["ignore", "pipe", "pipe"] });
    assert.deepStrictEqual([run.status, run.stdout, run.stderr],
      [0, Buffer.from(text), Buffer.alloc(0)]);
  });
}

test("the main package names every platform's package, each at exactly its own version", () => {
  const main = JSON.parse(fs.readFileSync(
    path.join(installed, "node_modules", "temp-template", "package.json"), "utf8"));
  assert.match(main.version, /^\d+\.\d+\.\d+$/);
  assert.deepStrictEqual(Object.keys(main.optionalDependencies).sort(),
    process.env.EXPECTED_PACKAGES.split(" ").sort());
  for (const version of Object.values(main.optionalDependencies)) {
    assert.strictEqual(version, main.version);
  }
  assert.strictEqual(main.dependencies, undefined);
});

test("no such program", () => {
  assert.throws(() => programs.path("tmp"), /no program tmp, only temp, template/);
});

// Where no program fits, as another machine would see it: process.arch made another.
for (const [arch, message] of [
  ["mips64el", /no programs for linux-mips64el; there are programs for .*linux-x64.*win32-x64/],
  [process.arch === "s390x" ? "x64" : "s390x",
    /the package temp-template-linux-\w+ for linux-\w+ is not installed/],
]) {
  test(`on linux-${arch}: a clear error`, () => {
    const run = spawnSync(process.execPath, ["-e",
      `Object.defineProperty(process, "arch", { value: "${arch}" });
       require("temp-template").template;`], { cwd: installed, encoding: "utf8" });
    assert.notStrictEqual(run.status, 0);
    assert.match(run.stderr, message);
  });
}
