import { describe, expect, it } from 'vitest';
import { sourceLines } from './scriptureSources';

const cuv = { module: 'ChiUn', description: '和合本 (CUV)' };
const web = { module: 'engWEB2015eb', description: 'World English Bible' };

describe('scripture sources', () => {
  it.each([
    ['both installed', { chinese: cuv, english: web }, ['和合本 (CUV)', 'World English Bible'], [false, false]],
    ['no Chinese Bible', { chinese: null, english: web }, ['', 'World English Bible'], [true, false]],
    ['neither', { chinese: null, english: null }, ['', ''], [true, true]],
  ])('%s', (_, sources, names, warnings) => {
    const lines = sourceLines(sources);
    expect(lines.map((l) => l.name ?? '')).toEqual(names);
    expect(lines.map((l) => l.warning)).toEqual(warnings);
  });
});
