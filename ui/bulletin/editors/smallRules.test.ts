import { describe, expect, it } from 'vitest';
import type { CustomSection } from '../record';
import { renameCustomSection, setCustomSectionBody } from './customSection';
import { DEFAULT_DOXOLOGY_VIDEO_ID, parseVideoId } from './videoId';
import { addTemplate, chooseLayout, shownLayout, templateLabel, templateUpload } from './weeklyMeeting';

describe('custom sections', () => {
  const sections: CustomSection[] = [
    { id: 'a', afterSectionId: 'welcome', title: 'Prayer' },
    { id: 'b', afterSectionId: 'offering', title: '', body: 'line' },
  ];

  it('renames with trimming and an 80-character cut, and skips a no-op', () => {
    expect(renameCustomSection(sections, 'a', '  Prayer ')).toBeNull();
    expect(renameCustomSection(sections, 'missing', 'x')).toBeNull();
    const long = renameCustomSection(sections, 'a', 'x'.repeat(100));
    expect(long?.[0].title).toHaveLength(80);
    expect(long?.[1]).toBe(sections[1]);
  });

  it('normalises a body change and skips a change that only adds trailing space', () => {
    expect(setCustomSectionBody(sections, 'b', 'line  \n')).toBeNull();
    expect(setCustomSectionBody(sections, 'b', 'a\r\nb')?.[1].body).toBe('a\nb');
    expect(setCustomSectionBody(sections, 'b', '   ')?.[1]).not.toHaveProperty('body');
    expect(setCustomSectionBody(sections, 'a', 'y'.repeat(2500))?.[0].body).toHaveLength(2000);
  });
});

describe('doxology link', () => {
  const id = 'dQw4w9WgXcQ';
  it.each([
    id,
    `https://www.youtube.com/watch?v=${id}&t=30`,
    `youtube.com/watch?v=${id}`,
    `https://m.youtube.com/watch?v=${id}`,
    `https://music.youtube.com/watch?v=${id}`,
    `https://youtu.be/${id}?si=abc`,
    `https://www.youtube.com/shorts/${id}`,
    `https://www.youtube.com/embed/${id}?start=3`,
    `https://www.youtube.com/live/${id}`,
  ])('%s gives the same id', (input) => {
    expect(parseVideoId(input)).toBe(id);
  });

  it.each([
    '',
    'not a link',
    `https://vimeo.com/${id}`,
    'https://youtu.be/short',
    'https://www.youtube.com/watch?v=bad',
  ])('%j is refused', (input) => {
    expect(parseVideoId(input)).toBeNull();
  });

  it('has an 11-character default', () => {
    expect(parseVideoId(DEFAULT_DOXOLOGY_VIDEO_ID)).toBe(DEFAULT_DOXOLOGY_VIDEO_ID);
  });
});

describe('weekly-meeting layout', () => {
  const template = { id: 't1', label: 'Summer', blobId: 'blob-1' };
  const record = {
    weeklyMeetingVariant: 29,
    weeklyMeetingTemplateId: null,
    weeklyMeetingTemplates: [template],
    sectionPptxOverrides: { cover: 'c', weekly_meetings: 'old' },
  };

  it('shows a template choice or the built-in variant, 28 for anything else', () => {
    expect(shownLayout(record)).toBe('29');
    expect(shownLayout({ ...record, weeklyMeetingVariant: 31 })).toBe('28');
    expect(shownLayout({ ...record, weeklyMeetingTemplateId: 't1' })).toBe('t:t1');
  });

  it('switches between built-in layouts and templates, keeping the replacement in step', () => {
    expect(chooseLayout(record, '30')).toEqual({
      weeklyMeetingVariant: 30,
      weeklyMeetingTemplateId: null,
      weeklyMeetingTemplates: [template],
      sectionPptxOverrides: { cover: 'c' },
    });
    expect(chooseLayout({ ...record, weeklyMeetingVariant: null }, 't:t1')).toEqual({
      weeklyMeetingVariant: 28,
      weeklyMeetingTemplateId: 't1',
      weeklyMeetingTemplates: [template],
      sectionPptxOverrides: { cover: 'c', weekly_meetings: 'blob-1' },
    });
    expect(() => chooseLayout(record, 't:gone')).toThrow('invalid_meeting_template');
    const added = addTemplate(record, { id: 't2', label: 'New', blobId: 'blob-2' });
    expect([added.weeklyMeetingTemplates.length, added.weeklyMeetingTemplateId]).toEqual([2, 't2']);
  });

  it('labels and names an upload from its file name', () => {
    expect(templateLabel(' Summer plan .PPTX')).toBe('Summer plan');
    expect(templateLabel('.ppt')).toBe('自定义模版');
    expect(templateUpload('Summer', '2026-06-14', 'b1')).toEqual({
      fileName: '周报-2026-06-14-本週聚会-Summer.pptx',
      title: '周报本週聚会 Summer 2026-06-14',
      notes: 'bulletin weekly meeting template b1',
    });
  });
});
