export declare const SONGS: readonly {
  readonly id: string;
  readonly title: string;
  readonly channel: string;
}[];

export interface FakeVideoService {
  readonly base: string;
  /** The referrer of every request for an embedded video, in the order they came. */
  readonly embeds: readonly { videoId: string; referer: string | null }[];
  /** Arguments that point our service at this one. */
  args(): string[];
  close(): Promise<void>;
}

export declare function startFakeVideoService(): Promise<FakeVideoService>;
