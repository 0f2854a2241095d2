import type { Plugin } from 'vite';

export function messageTablesFromSources(): Plugin;

export function tableModuleFromSources(language: string): string;
