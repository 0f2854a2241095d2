export declare const SAMPLE_SLIDES: readonly string[];
