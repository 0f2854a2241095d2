// The measured workload, run unchanged in Node and in the browser: the rich sample bulletin's
// preview deck composed from the church's decks held in memory (the template already fetched),
// against the floor of merely unzipping and re-zipping the template stored with fflate.
import { unzipSync, zipSync } from "fflate";
import { buildPreviewDeck, type BuildDeps } from "../../ui/presentation/index";
import {
  richSampleBulletin,
  RICH_SAMPLE_NOW,
  RICH_SAMPLE_SCRIPTURE,
} from "../../ui/presentation/fixtures/richBulletin";

export interface Decks {
  readonly template: Uint8Array;
  readonly birthday: Uint8Array;
  readonly christmas: Uint8Array;
  /** The message presentation made by another program. */
  readonly message: Uint8Array;
}

function deps(decks: Decks): BuildDeps {
  return {
    fetchTemplate: async () => decks.template,
    fetchBirthdayTemplate: async () => decks.birthday,
    fetchThemeTemplate: async () => decks.christmas,
    fetchBlob: async () => decks.message,
    fetchScriptureBodies: async () => RICH_SAMPLE_SCRIPTURE,
    defaultDoxologyVideoId: "pLV8b0ycWZs",
    now: RICH_SAMPLE_NOW,
  };
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export interface Figures {
  readonly templateBytes: number;
  readonly deckBytes: number;
  readonly composeMs: number;
  readonly floorMs: number;
  readonly composeMinMs: number;
  readonly floorMinMs: number;
}

export async function measure(decks: Decks, runs = 10): Promise<Figures> {
  const bulletin = richSampleBulletin();
  const services = deps(decks);
  let deckBytes = 0;
  const compose = async () =>
    (deckBytes = (await buildPreviewDeck(bulletin, services)).bytes.length);
  const floor = async () =>
    zipSync(unzipSync(decks.template), { level: 0 }).length;
  const time = async (work: () => Promise<number>) => {
    await work(); // warm-up
    const times: number[] = [];
    for (let i = 0; i < runs; i++) {
      const start = performance.now();
      await work();
      times.push(performance.now() - start);
    }
    return times;
  };
  const composed = await time(compose);
  const floored = await time(floor);
  return {
    templateBytes: decks.template.length,
    deckBytes,
    composeMs: median(composed),
    floorMs: median(floored),
    composeMinMs: Math.min(...composed),
    floorMinMs: Math.min(...floored),
  };
}
