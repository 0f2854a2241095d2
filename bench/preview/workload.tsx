// The measured workload, in the page: the deck preview of the rich sample bulletin showing the
// offering, and edits of the offering amount timed until the slide shows the new amount.
import { createRoot } from "react-dom/client";
import { useState } from "react";
import "../../ui/theme/fonts";
import { DeckPreview } from "../../ui/bulletin/preview";
import type { BulletinRecord } from "../../ui/bulletin/record";
import type { BuildDeps } from "../../ui/presentation";
import { currentLanguage, loadMessages } from "../../ui/i18n";
import {
  richSampleBulletin,
  RICH_SAMPLE_NOW,
  RICH_SAMPLE_SCRIPTURE,
} from "../../ui/presentation/fixtures/richBulletin";

// The screens' texts, as the entry page loads them before drawing.
await loadMessages(currentLanguage());

interface Decks {
  readonly template: number[];
  readonly birthday: number[];
  readonly christmas: number[];
  readonly message: number[];
}

let setRecord: (record: BulletinRecord) => void = () => undefined;

function Harness({
  deps,
  initial,
}: {
  deps: BuildDeps;
  initial: BulletinRecord;
}) {
  const [record, set] = useState(initial);
  setRecord = set;
  return (
    <DeckPreview
      record={record}
      deps={deps}
      selectedSection="offering"
      selectRequest={1}
      busySection={null}
      onSectionVisible={() => undefined}
    />
  );
}

const painted = () =>
  new Promise<void>((resolve) =>
    requestAnimationFrame(() => setTimeout(resolve, 0)),
  );

async function until(check: () => boolean, timeoutMs = 30_000): Promise<void> {
  const start = performance.now();
  while (!check()) {
    if (performance.now() - start > timeoutMs) throw new Error("timed out");
    await new Promise((r) => requestAnimationFrame(r));
  }
}

const slideText = () =>
  document.querySelector(".deck-preview__slide")?.textContent ?? "";

declare global {
  interface Window {
    runBench(
      decks: Decks,
      runs: number,
    ): Promise<{ first: number; edits: number[] }>;
  }
}

window.runBench = async (decks, runs) => {
  const bytes = (list: number[]) => new Uint8Array(list);
  const deps: BuildDeps = {
    fetchTemplate: async () => bytes(decks.template),
    fetchBirthdayTemplate: async () => bytes(decks.birthday),
    fetchThemeTemplate: async () => bytes(decks.christmas),
    fetchBlob: async () => bytes(decks.message),
    fetchScriptureBodies: async () => RICH_SAMPLE_SCRIPTURE,
    defaultDoxologyVideoId: "pLV8b0ycWZs",
    now: RICH_SAMPLE_NOW,
  };
  let record = richSampleBulletin();
  const start = performance.now();
  createRoot(document.getElementById("root")!).render(
    <Harness deps={deps} initial={record} />,
  );
  await until(() => slideText().includes("4,518.25"));
  await painted();
  const first = performance.now() - start;
  const edits: number[] = [];
  for (let i = 0; i < runs; i++) {
    const amount = `${7000 + i}.50`;
    record = { ...record, offeringTitheAmount: amount };
    const began = performance.now();
    setRecord(record);
    await until(() =>
      slideText().includes(`${7},${String(i).padStart(3, "0")}.50`),
    );
    await painted();
    edits.push(performance.now() - began);
  }
  return { first, edits };
};
