// Writes the room client's message schema as one .proto file, read from the generated protobuf modules that
// the pinned package publishes, so the C++ messages always match the library that is loaded.
// Usage: node schema_from_package.mjs <package folder> <out.proto>
import { createRequire } from 'node:module';
import { readdirSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';

const [packageArg, outFile] = process.argv.slice(2);
const packageDir = packageArg && resolve(packageArg);
if (!packageDir || !outFile) {
  console.error('usage: schema_from_package.mjs <package folder> <out.proto>');
  process.exit(2);
}
const require = createRequire(join(packageDir, 'package.json'));
const { proto2 } = require('@bufbuild/protobuf');

const kPackage = 'livekit.proto';
const scalarNames = {
  1: 'double', 2: 'float', 3: 'int64', 4: 'uint64', 5: 'int32', 6: 'fixed64', 7: 'fixed32', 8: 'bool',
  9: 'string', 12: 'bytes', 13: 'uint32', 15: 'sfixed32', 16: 'sfixed64', 17: 'sint32', 18: 'sint64',
};

const messages = new Map();
const enums = new Map();

function addEnum(type) {
  if (!enums.has(type.typeName)) enums.set(type.typeName, type);
}
function addMessage(type) {
  if (messages.has(type.typeName)) return;
  messages.set(type.typeName, type);
  for (const field of type.fields.list()) {
    if (field.kind === 'message') addMessage(field.T);
    if (field.kind === 'enum') addEnum(field.T);
    if (field.kind === 'map' && field.V.kind === 'message') addMessage(field.V.T);
    if (field.kind === 'map' && field.V.kind === 'enum') addEnum(field.V.T);
  }
}

const protoDir = join(packageDir, 'proto');
for (const file of readdirSync(protoDir).filter((f) => f.endsWith('_pb.js')).sort()) {
  const module = require(join(protoDir, file));
  for (const value of Object.values(module)) {
    if (typeof value === 'function' && typeof value.typeName === 'string' && value.fields) addMessage(value);
    else if (value && typeof value === 'object') {
      try {
        addEnum(proto2.getEnumType(value));
      } catch {
        // not an enum object
      }
    }
  }
}
if (!messages.has(`${kPackage}.FfiRequest`)) {
  console.error(`no ${kPackage}.FfiRequest in ${protoDir}`);
  process.exit(1);
}

const local = (typeName) => typeName.split('.').pop();
const parentOf = (typeName) => typeName.slice(0, typeName.lastIndexOf('.'));
const typeRef = (field) => {
  if (field.kind === 'scalar') return scalarNames[field.T];
  return `.${field.T.typeName}`;
};
const mapValueRef = (v) => (v.kind === 'scalar' ? scalarNames[v.T] : `.${v.T.typeName}`);

function defaultOption(field) {
  if (field.default === undefined || field.repeated) return '';
  let text;
  if (field.kind === 'enum') {
    const v = field.T.values.find((e) => e.no === field.default);
    if (!v) return '';
    text = v.name;
  } else if (field.kind === 'scalar') {
    if (field.T === 9) text = JSON.stringify(field.default);
    else if (field.T === 12) return '';
    else text = String(field.default);
  } else return '';
  return ` [default = ${text}]`;
}

function fieldLine(field, indent) {
  if (field.kind === 'map') {
    return `${indent}map<${scalarNames[field.K]}, ${mapValueRef(field.V)}> ${field.name} = ${field.no};`;
  }
  // Required fields are written optional: a message that lacks one still parses, as the library's own reader
  // takes it.
  let label = field.repeated ? 'repeated ' : 'optional ';
  if (field.oneof) label = '';
  const packed = field.repeated && field.kind !== 'message' && field.packed ? ' [packed = true]' : '';
  return `${indent}${label}${typeRef(field)} ${field.name} = ${field.no}${packed}${defaultOption(field)};`;
}

function enumText(type, indent) {
  const lines = [`${indent}enum ${local(type.typeName)} {`];
  for (const v of type.values) lines.push(`${indent}  ${v.name} = ${v.no};`);
  lines.push(`${indent}}`);
  return lines.join('\n');
}

function messageText(type, indent) {
  const lines = [`${indent}message ${local(type.typeName)} {`];
  const inner = indent + '  ';
  for (const [name, e] of enums) if (parentOf(name) === type.typeName) lines.push(enumText(e, inner));
  for (const [name, m] of messages) if (parentOf(name) === type.typeName) lines.push(messageText(m, inner));
  const oneofs = new Map();
  for (const field of type.fields.list()) {
    if (field.oneof) {
      if (!oneofs.has(field.oneof.name)) {
        oneofs.set(field.oneof.name, []);
        lines.push(`__oneof__${field.oneof.name}`);
      }
      oneofs.get(field.oneof.name).push(field);
    } else lines.push(fieldLine(field, inner));
  }
  lines.push(`${indent}}`);
  return lines
    .map((line) => {
      if (!line.startsWith('__oneof__')) return line;
      const name = line.slice('__oneof__'.length);
      const body = oneofs.get(name).map((f) => fieldLine(f, inner + '  '));
      return [`${inner}oneof ${name} {`, ...body, `${inner}}`].join('\n');
    })
    .join('\n');
}

const out = [
  '// Generated from the room client package\'s own protobuf modules; do not edit.',
  'syntax = "proto2";',
  `package ${kPackage};`,
  'option optimize_for = LITE_RUNTIME;',
  '',
];
for (const [name, e] of enums) if (parentOf(name) === kPackage) out.push(enumText(e, ''), '');
for (const [name, m] of messages) if (parentOf(name) === kPackage) out.push(messageText(m, ''), '');
writeFileSync(outFile, out.join('\n'));
