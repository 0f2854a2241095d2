// What the editor reads from its working copy: every slide's stored XML, the slide size and
// the layouts by name; and the package fetched from an address.
import { backendRequest, errorOfResponse } from '../../api';
import { decodeEntities, OpenPackage, summariseSlides, type PptxFile, type SlideEntry } from '../../presentation';
import type { SlideSize } from '../model';
import { slideLayoutPaths } from './layouts';

export const WORKING_COPY_NAME = 'merged.pptx';
const DEFAULT_EDITOR_SIZE: SlideSize = { cx: 12192000, cy: 6858000 };

export interface Layout {
  readonly path: string;
  readonly name: string;
}

export interface PackageView {
  readonly entries: SlideEntry[];
  readonly xml: ReadonlyMap<string, string>;
  readonly size: SlideSize;
  readonly layouts: readonly Layout[];
  /** The layout each stored slide uses, by slide path. */
  readonly slideLayouts: ReadonlyMap<string, string>;
}

function slideSizeOf(pkg: OpenPackage): SlideSize {
  const tag = /<p:sldSz(?=[\s/>])[^>]*>/.exec(pkg.text('ppt/presentation.xml') ?? '')?.[0] ?? '';
  const cx = Number(/\scx="(\d+)"/.exec(tag)?.[1]);
  const cy = Number(/\scy="(\d+)"/.exec(tag)?.[1]);
  return cx > 0 && cy > 0 ? { cx, cy } : DEFAULT_EDITOR_SIZE;
}

export async function readPackageView(file: PptxFile): Promise<PackageView> {
  const pkg = await OpenPackage.open(file);
  const entries = summariseSlides(pkg, { sourceFile: WORKING_COPY_NAME });
  const xml = new Map<string, string>();
  for (const name of pkg.names()) if (/^ppt\/slides\/slide\d+\.xml$/.test(name)) xml.set(name, pkg.text(name) ?? '');
  const layouts = pkg
    .names()
    .filter((name) => /^ppt\/slideLayouts\/slideLayout\d+\.xml$/.test(name))
    .map((path) => {
      const n = /(\d+)\.xml$/.exec(path)![1];
      const name = /<p:cSld(?=[\s>])[^>]*\sname="([^"]*)"/.exec(pkg.text(path) ?? '')?.[1];
      return { path, n: Number(n), name: name ? decodeEntities(name) : `版式 ${n}` };
    })
    .sort((a, b) => a.n - b.n)
    .map(({ path, name }) => ({ path, name }));
  return { entries, xml, size: slideSizeOf(pkg), layouts, slideLayouts: slideLayoutPaths(pkg, [...xml.keys()]) };
}

/** A package address naming the service (`/v1/…`) goes to the configured service. */
export async function fetchPackage(address: string): Promise<Uint8Array> {
  const url = new URL(address, window.location.href);
  const response =
    url.pathname.startsWith('/v1/') && url.origin === window.location.origin
      ? await backendRequest(url.pathname + url.search)
      : await backendRequest(address);
  if (!response.ok) throw new Error(`download ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
}

/** The saved package as the output of a merge job (`PUT /v1/jobs/{jobId}/output`). */
export async function uploadJobOutput(jobId: string, file: PptxFile): Promise<void> {
  const form = new FormData();
  form.append('file', new Blob([file.bytes as BlobPart]), file.name);
  const response = await backendRequest(`/v1/jobs/${encodeURIComponent(jobId)}/output`, { method: 'PUT', body: form });
  if (!response.ok) throw await errorOfResponse(response);
}
