// Prints the Khronos validator's issues for one .glb; exits 0 when it found no error.
const validator = require('gltf-validator');
const fs = require('fs');
const bytes = new Uint8Array(fs.readFileSync(process.argv[2]));
validator.validateBytes(bytes).then((report) => {
  console.log(JSON.stringify(report.issues));
  process.exit(report.issues.numErrors === 0 ? 0 : 1);
}, (error) => { console.log(String(error)); process.exit(2); });
