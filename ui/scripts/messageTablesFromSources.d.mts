import type { Plugin } from 'vite';

export function messageTablesFromSources(): Plugin;
