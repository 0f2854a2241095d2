export declare const SAMPLE_SLIDES: readonly string[];
export declare const CHURCH_SLIDES: readonly { readonly name: string; readonly section: string; readonly position: number }[];
