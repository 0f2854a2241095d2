// ZIP container of presentation packages. Reading accepts stored and DEFLATE entries; writing
// stores every entry uncompressed, in the original order, so an unchanged entry is copied as it
// was read (its CRC and timestamp included) and only edited entries cost a checksum.
import { inflateSync } from 'fflate';
import { PptxError } from './errors';

export interface ZipEntry {
  readonly name: string;
  /** 0 stored, 8 DEFLATE. */
  readonly method: number;
  /** Compressed bytes as found in the file (a view, not a copy). */
  readonly raw: Uint8Array;
  readonly crc: number;
  readonly size: number;
  readonly dosTime: number;
  readonly dosDate: number;
}

/** Bounds against hostile uploads; legitimate decks stay far below them. */
export const zipLimits = {
  maxEntries: 20_000,
  maxTotalSize: 512 * 1024 * 1024,
  /** An entry may expand at most this much (DEFLATE itself tops out near 1032:1)… */
  maxRatio: 500,
  /** …unless it is small enough not to matter. */
  ratioExemptSize: 1024 * 1024,
};

const SIG_LOCAL = 0x04034b50;
const SIG_CENTRAL = 0x02014b50;
const SIG_END = 0x06054b50;
const UTF8_FLAG = 0x0800;
const utf8 = new TextDecoder();
const encoder = new TextEncoder();

function invalid(): PptxError {
  return new PptxError('invalid_pptx');
}

function findEndRecord(view: DataView): number {
  const last = view.byteLength - 22;
  const first = Math.max(0, last - 0xffff);
  for (let at = last; at >= first; at--) {
    if (view.getUint32(at, true) === SIG_END) return at;
  }
  throw invalid();
}

/** Reads the central directory; entry data stays compressed until asked for. */
export function readZip(bytes: Uint8Array): ZipEntry[] {
  if (bytes.byteLength < 22) throw invalid();
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = findEndRecord(view);
  const count = view.getUint16(end + 10, true);
  const dirOffset = view.getUint32(end + 16, true);
  // ZIP64 markers: no presentation we accept needs them.
  if (count === 0xffff || dirOffset === 0xffffffff) throw invalid();
  if (count > zipLimits.maxEntries) throw invalid();
  const entries: ZipEntry[] = [];
  const seen = new Set<string>();
  let total = 0;
  let at = dirOffset;
  for (let i = 0; i < count; i++) {
    if (at + 46 > bytes.byteLength || view.getUint32(at, true) !== SIG_CENTRAL) throw invalid();
    const flags = view.getUint16(at + 8, true);
    const method = view.getUint16(at + 10, true);
    const dosTime = view.getUint16(at + 12, true);
    const dosDate = view.getUint16(at + 14, true);
    const crc = view.getUint32(at + 16, true);
    const compressed = view.getUint32(at + 20, true);
    const size = view.getUint32(at + 24, true);
    const nameLength = view.getUint16(at + 28, true);
    const extraLength = view.getUint16(at + 30, true);
    const commentLength = view.getUint16(at + 32, true);
    const localOffset = view.getUint32(at + 42, true);
    const name = utf8.decode(bytes.subarray(at + 46, at + 46 + nameLength));
    at += 46 + nameLength + extraLength + commentLength;
    if (flags & 1) throw invalid(); // encrypted
    if (method !== 0 && method !== 8) throw invalid();
    if (method === 0 && compressed !== size) throw invalid();
    total += size;
    if (total > zipLimits.maxTotalSize) throw invalid();
    if (size > zipLimits.ratioExemptSize && size > Math.max(1, compressed) * zipLimits.maxRatio) throw invalid();
    if (localOffset + 30 > bytes.byteLength || view.getUint32(localOffset, true) !== SIG_LOCAL) throw invalid();
    const dataStart =
      localOffset + 30 + view.getUint16(localOffset + 26, true) + view.getUint16(localOffset + 28, true);
    if (dataStart + compressed > bytes.byteLength) throw invalid();
    // A repeated name would make the part ambiguous; the first one wins, as in most readers.
    if (seen.has(name)) continue;
    seen.add(name);
    entries.push({ name, method, raw: bytes.subarray(dataStart, dataStart + compressed), crc, size, dosTime, dosDate });
  }
  return entries;
}

/** The uncompressed content of an entry; a stored entry is returned as a view. */
export function entryContent(entry: ZipEntry): Uint8Array {
  if (entry.method === 0) return entry.raw;
  let out: Uint8Array;
  try {
    // One spare byte reveals data that inflates beyond the declared size.
    out = inflateSync(entry.raw, { out: new Uint8Array(entry.size + 1) });
  } catch {
    throw invalid();
  }
  if (out.length !== entry.size) throw invalid();
  return out;
}

const crcTable = (() => {
  const table = new Int32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c;
  }
  return table;
})();

export function crc32(data: Uint8Array): number {
  let c = -1;
  for (let i = 0; i < data.length; i++) c = crcTable[(c ^ data[i]) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}

export interface StoredEntry {
  readonly name: string;
  readonly data: Uint8Array;
  /** Known checksum of `data` (reused for unchanged entries); computed when absent. */
  readonly crc?: number;
  readonly dosTime?: number;
  readonly dosDate?: number;
}

// 1980-01-01 00:00, the DOS epoch: new entries get a fixed time so equal decks give equal bytes.
const DOS_EPOCH_DATE = 0x21;

/** Writes every entry stored (method 0), in the given order. */
export function writeZip(entries: readonly StoredEntry[]): Uint8Array {
  const names = entries.map((e) => encoder.encode(e.name));
  let size = 22;
  entries.forEach((e, i) => (size += 30 + 46 + 2 * names[i].length + e.data.length));
  const out = new Uint8Array(size);
  const view = new DataView(out.buffer);
  const offsets: number[] = [];
  const crcs: number[] = [];
  let at = 0;
  entries.forEach((e, i) => {
    const name = names[i];
    const crc = e.crc ?? crc32(e.data);
    crcs.push(crc);
    offsets.push(at);
    view.setUint32(at, SIG_LOCAL, true);
    view.setUint16(at + 4, 10, true);
    view.setUint16(at + 6, UTF8_FLAG, true);
    view.setUint16(at + 8, 0, true);
    view.setUint16(at + 10, e.dosTime ?? 0, true);
    view.setUint16(at + 12, e.dosDate ?? DOS_EPOCH_DATE, true);
    view.setUint32(at + 14, crc, true);
    view.setUint32(at + 18, e.data.length, true);
    view.setUint32(at + 22, e.data.length, true);
    view.setUint16(at + 26, name.length, true);
    view.setUint16(at + 28, 0, true);
    out.set(name, at + 30);
    out.set(e.data, at + 30 + name.length);
    at += 30 + name.length + e.data.length;
  });
  const dirStart = at;
  entries.forEach((e, i) => {
    const name = names[i];
    view.setUint32(at, SIG_CENTRAL, true);
    view.setUint16(at + 4, 20, true);
    view.setUint16(at + 6, 10, true);
    view.setUint16(at + 8, UTF8_FLAG, true);
    view.setUint16(at + 10, 0, true);
    view.setUint16(at + 12, e.dosTime ?? 0, true);
    view.setUint16(at + 14, e.dosDate ?? DOS_EPOCH_DATE, true);
    view.setUint32(at + 16, crcs[i], true);
    view.setUint32(at + 20, e.data.length, true);
    view.setUint32(at + 24, e.data.length, true);
    view.setUint16(at + 28, name.length, true);
    view.setUint32(at + 42, offsets[i], true);
    out.set(name, at + 46);
    at += 46 + name.length;
  });
  view.setUint32(at, SIG_END, true);
  view.setUint16(at + 8, entries.length, true);
  view.setUint16(at + 10, entries.length, true);
  view.setUint32(at + 12, at - dirStart, true);
  view.setUint32(at + 16, dirStart, true);
  return out;
}
