// ctest's entry to the browser test: skipped (77) where no page has been built, so a
// native-only build stays green; make test and CI build the page first, and there
// (CI=true, FILTRESP_NO_SKIPS=1) a missing page fails the test.
import {spawnSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import {fileURLToPath} from "node:url";

const webDir = process.env.FILTRESP_WEB_DIR || "build-web";
if (!fs.existsSync(path.join(webDir, "filtresp.wasm"))) {
  console.log(`no web page built in ${webDir} (make web)`);
  if (process.env.CI === "true" || process.env.FILTRESP_NO_SKIPS === "1") {
    console.log("a skip fails where every tool must be there (CI=true or make test)");
    process.exit(1);
  }
  process.exit(77);
}
const test = path.join(path.dirname(fileURLToPath(import.meta.url)), "web_test.mjs");
const run = spawnSync(process.execPath, ["--test", test], {stdio: "inherit"});
process.exit(run.status ?? 1);
