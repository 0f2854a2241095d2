import { describe, expect, it } from 'vitest';
import { translateTo, type MessageKey } from '../index';
import { buildTables } from '../tables';
import { fragments } from './index';

// Characters written only in Simplified Chinese that are common in our texts; their Traditional
// forms differ (请/請, 选/選, 择/擇, 页/頁, 个/個, 档/檔 …). A Traditional text holding one was
// copied from the Simplified table and not converted.
const SIMPLIFIED_ONLY = '请选择页个们这时为会说对发过还进开关问题实现动点类数据应该让删复击载设确认导级';

function texts(tree: unknown, prefix = ''): [string, string][] {
  if (typeof tree === 'string') return [[prefix, tree]];
  return Object.entries(tree as Record<string, unknown>).flatMap(([key, value]) =>
    texts(value, prefix ? `${prefix}.${key}` : key),
  );
}

describe('the Traditional Chinese table', () => {
  it('holds no Simplified-only characters', () => {
    const simplified = texts(buildTables(fragments)['zh-TW']).filter(([, text]) =>
      [...text].some((c) => SIMPLIFIED_ONLY.includes(c)),
    );
    expect(simplified).toEqual([]);
  });
});

describe('fallback codes', () => {
  // Codes screens fall back on when a failure carries none of its own.
  it.each(['preview_failed', 'restore_template_failed', 'upload_failed', 'delete_failed', 'load_failed'])(
    '%s has a text in every language',
    (code) => {
      for (const language of ['en', 'zh-CN', 'zh-TW'] as const) {
        const key = `errors.${code}` as MessageKey;
        expect(translateTo(language, key)).not.toBe(key);
      }
    },
  );
});
