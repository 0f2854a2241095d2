import { describe, expect, it } from 'vitest';
import { monitorDisplays, preselectDisplay, screenDisplay } from './displays';
import { pickMonitor, projectorUrl } from './windows';

const monitor = (name: string, x: number) => ({ name, x, y: 0, width: 1920, height: 1080, scaleFactor: 1 });
const left = monitor('', 0);
const right = monitor(' HDMI-1 ', 1920);
const displays = monitorDisplays([left, right], left, left);

describe('displays', () => {
  it('turns host monitors into descriptors with stable ids', () => {
    const list = monitorDisplays([left, right], left, left);
    expect(list.map((d) => [d.id, d.index, d.primary, d.current, d.left, d.physical])).toEqual([
      ['0:0,0', 1, true, true, 0, true],
      ['HDMI-1', 2, false, false, 1920, true],
    ]);
  });

  it('names browser screens by index, position and size, placed in their available area', () => {
    const d = screenDisplay(
      { left: 1920, top: 0, availLeft: 1920, availTop: 30, width: 1280, height: 720, availHeight: 690, label: ' TV ' },
      1,
      false,
      false,
    );
    expect(d).toMatchObject({ id: '1:1920,0:1280x720', index: 2, label: 'TV', top: 30, width: 1280, height: 690 });
  });

  it.each([
    ['the stored choice', 'HDMI-1', 'HDMI-1'],
    ['the first display that is not this one when the stored one is gone', 'DP-9', 'HDMI-1'],
    ['the first display that is not this one when nothing is stored', null, 'HDMI-1'],
  ])('preselects %s', (_, stored, expected) => {
    expect(preselectDisplay(displays, stored)?.id).toBe(expected);
  });

  it('preselects the only display', () => {
    expect(preselectDisplay(monitorDisplays([left], left, left), null)?.id).toBe('0:0,0');
  });
});

describe('the projector window', () => {
  it.each([
    ['the chosen physical display', displays[0], left],
    ['another monitor than the main window’s', null, right],
  ])('goes to %s', (_, display, expected) => {
    expect(pickMonitor([left, right], display, left)).toBe(expected);
  });

  it('stays on the main window’s monitor when it is the only one', () => {
    expect(pickMonitor([left], null, left)).toBe(left);
  });

  it.each([
    ['/', '/#/bulletin/slideshow/projector?session=a%20b'],
    ['/index.html', '/index.html#/bulletin/slideshow/projector?session=a%20b'],
    ['/app/', '/app/#/bulletin/slideshow/projector?session=a%20b'],
    ['/app', '/app/#/bulletin/slideshow/projector?session=a%20b'],
    ['', '/#/bulletin/slideshow/projector?session=a%20b'],
  ])('loads from the page path %j', (path, expected) => {
    expect(projectorUrl(path, 'a b')).toBe(expected);
  });
});
