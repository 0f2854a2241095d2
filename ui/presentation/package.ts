// The package layer: an opened presentation as an ordered set of named parts. Deck operations
// open their input afresh, edit the parts as text and write the result once; the input bytes
// are never changed.
import { CONTENT_TYPES_PART, removeOverride } from './contentTypes';
import { entryContent, readZip, writeZip, type StoredEntry, type ZipEntry } from './zip';

export const PPTX_MIME = 'application/vnd.openxmlformats-officedocument.presentationml.presentation';
export const DEFAULT_PACKAGE_NAME = 'presentation.pptx';

/** A presentation package as a value: bytes, a file name and the package MIME type. */
export interface PptxFile {
  readonly bytes: Uint8Array;
  readonly name: string;
  readonly type: string;
}

/** Anything a package can be opened from. */
export type PptxSource = PptxFile | Blob | Uint8Array | ArrayBuffer;

export function pptxFile(bytes: Uint8Array, name?: string): PptxFile {
  return { bytes, name: name || DEFAULT_PACKAGE_NAME, type: PPTX_MIME };
}

export function isPptxFile(source: unknown): source is PptxFile {
  return (
    typeof source === 'object' &&
    source !== null &&
    'bytes' in source &&
    (source as PptxFile).bytes instanceof Uint8Array
  );
}

export function sourceName(source: PptxSource): string {
  if (isPptxFile(source)) return source.name || DEFAULT_PACKAGE_NAME;
  if (typeof File !== 'undefined' && source instanceof File) return source.name || DEFAULT_PACKAGE_NAME;
  return DEFAULT_PACKAGE_NAME;
}

export async function sourceBytes(source: PptxSource): Promise<Uint8Array> {
  if (source instanceof Uint8Array) return source;
  if (source instanceof ArrayBuffer) return new Uint8Array(source);
  if (isPptxFile(source)) return source.bytes;
  return new Uint8Array(await source.arrayBuffer());
}

/** A Blob of the package for downloads and web APIs. */
export function toBlob(file: PptxFile): Blob {
  return new Blob([file.bytes as Uint8Array<ArrayBuffer>], { type: file.type });
}

interface Part {
  entry?: ZipEntry;
  bytes?: Uint8Array;
  text?: string;
  /** True once the part differs from what was read (or is new). */
  changed: boolean;
}

const decoder = new TextDecoder();
const encoder = new TextEncoder();

export class OpenPackage {
  /** Insertion order is ZIP order: replaced parts keep their place, new ones go to the end. */
  private readonly parts = new Map<string, Part>();

  private constructor(readonly name: string) {}

  static fromBytes(bytes: Uint8Array, name: string = DEFAULT_PACKAGE_NAME): OpenPackage {
    const pkg = new OpenPackage(name);
    for (const entry of readZip(bytes)) pkg.parts.set(entry.name, { entry, changed: false });
    return pkg;
  }

  static async open(source: PptxSource): Promise<OpenPackage> {
    return OpenPackage.fromBytes(await sourceBytes(source), sourceName(source));
  }

  has(name: string): boolean {
    return this.parts.has(name);
  }

  names(): string[] {
    return [...this.parts.keys()];
  }

  bytes(name: string): Uint8Array | undefined {
    const part = this.parts.get(name);
    if (!part) return undefined;
    if (!part.bytes) {
      if (part.text !== undefined) part.bytes = encoder.encode(part.text);
      else if (part.entry) part.bytes = entryContent(part.entry);
      else part.bytes = new Uint8Array(0);
    }
    return part.bytes;
  }

  text(name: string): string | undefined {
    const part = this.parts.get(name);
    if (!part) return undefined;
    if (part.text === undefined) part.text = decoder.decode(this.bytes(name));
    return part.text;
  }

  setText(name: string, text: string): void {
    const part = this.parts.get(name);
    if (part && part.text === text) return;
    this.parts.set(name, { text, changed: true });
  }

  setBytes(name: string, bytes: Uint8Array): void {
    this.parts.set(name, { bytes, changed: true });
  }

  /** Removes a part and its content-type override: an override naming no part needs repair. */
  remove(name: string): void {
    if (!this.parts.delete(name)) return;
    const contentTypes = this.text(CONTENT_TYPES_PART);
    if (contentTypes !== undefined) this.setText(CONTENT_TYPES_PART, removeOverride(contentTypes, name));
  }

  /** Writes the package: every entry stored; unchanged entries keep their checksum and time. */
  toBytes(): Uint8Array {
    const entries: StoredEntry[] = [];
    for (const [name, part] of this.parts) {
      const data = this.bytes(name)!;
      const kept = !part.changed && part.entry;
      entries.push({
        name,
        data,
        crc: kept ? part.entry!.crc : undefined,
        dosTime: part.entry?.dosTime,
        dosDate: part.entry?.dosDate,
      });
    }
    return writeZip(entries);
  }

  toFile(name: string = this.name): PptxFile {
    return pptxFile(this.toBytes(), name);
  }
}
