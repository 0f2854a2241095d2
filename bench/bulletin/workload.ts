// Record work on a heavy week: 30 announcements and 80 custom sections, half of them chained
// after one another, with a saved family order that names only some sections.
import {
  flatSectionTree,
  normaliseRecordOnLoad,
} from "../../ui/bulletin/record";

function heavyRecord(): Record<string, unknown> {
  const announcements = Array.from({ length: 30 }, (_, i) => ({
    id: `a${i}`,
    sortOrder: 29 - i,
    category: i % 10 === 0 ? "theme:christmas" : "general",
    title: `報告 ${i}`,
    body: "本週六上午十點在副堂有禱告會，歡迎弟兄姊妹參加。".repeat(3),
  }));
  const anchors = [
    "cover",
    "scripture",
    "offering",
    "announcements_group",
    "rotation",
    "verse_of_week",
    "benediction",
  ];
  const customSlides = Array.from({ length: 80 }, (_, i) => ({
    id: `c${i}`,
    afterSectionId:
      i % 2 === 1 ? `custom:c${i - 1}` : anchors[i % anchors.length],
    title: `自訂段落 ${i}`,
    body: "第一行\r\n第二行  ",
  }));
  return {
    id: "bench",
    serviceDate: "2026-07-12",
    updatedAt: "2026-07-10T10:00:00.000Z",
    birthdayNames: "王小明、李美華",
    hiddenSections: [
      "announcements",
      "testimony_week",
      "custom:c3",
      "announcement:a4",
    ],
    skipDepartmentReports: true,
    familySectionOrder: [
      "verse_of_week",
      "announcement:a7",
      "offering",
      "announcement:a2",
      "birthday",
    ],
    sectionPptxOverrides: { offering: "blob-1", "custom:c2": "blob-2" },
    announcements,
    customSlides,
  };
}

function perCall(fn: () => unknown): number {
  for (let i = 0; i < 200; i++) fn(); // warm-up
  const runs: number[] = [];
  for (let r = 0; r < 5; r++) {
    const n = 1000;
    const start = performance.now();
    for (let i = 0; i < n; i++) fn();
    runs.push(((performance.now() - start) * 1000) / n);
  }
  return runs.sort((a, b) => a - b)[2];
}

export function measure() {
  const raw = heavyRecord();
  const record = normaliseRecordOnLoad(raw);
  return {
    sections: flatSectionTree(record).length,
    normaliseUs: perCall(() => normaliseRecordOnLoad(raw)),
    treeUs: perCall(() => flatSectionTree(record)),
  };
}
